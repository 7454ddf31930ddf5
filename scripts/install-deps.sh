#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages wumble needs, skipping those already present.
# Uses sudo when not run as root.
#   install-deps.sh              what building and running the program need
#   install-deps.sh --test-build that, and what the test command's build adds
#   install-deps.sh --test       that, and what the test suite needs
#   install-deps.sh --bench      that, and what the benchmarks need
set -euo pipefail

BUILD=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qtkeychain-qt6-dev libsecret-1-0
  libcurl4-openssl-dev libssl-dev ca-certificates fonts-dejavu-core libxcb1-dev libfontconfig-dev
)
TEST_BUILD=(mold)  # links the tests faster
TEST=(
  dbus dbus-x11 gnome-keyring libsecret-tools
  xvfb xauth openbox xdotool x11-utils x11-apps imagemagick
  mutter libxrandr2  # GNOME's window manager for the shadow test; RandR monitors for two scales
  at-spi2-core python3-pyatspi  # the accessibility bus and a screen reader's view of it
  gdb strace openssl python3 iproute2 util-linux appstream desktop-file-utils dpkg-dev file
  lintian python3-debian man-db groff-base bsdextrautils  # package, copyright, manual page checks
  tzdata  # fixed time zones in the calendar tests
  clang libclang-rt-dev  # libFuzzer and sanitizers for the fuzz tests
)
BENCH=(libbenchmark-dev)

PACKAGES=("${BUILD[@]}")
case "${1:-}" in
  "") ;;
  --test-build) PACKAGES+=("${TEST_BUILD[@]}") ;;
  --test) PACKAGES+=("${TEST_BUILD[@]}" "${TEST[@]}") ;;
  --bench) PACKAGES+=("${TEST_BUILD[@]}" "${TEST[@]}" "${BENCH[@]}") ;;
  *) echo "usage: $0 [--test-build | --test | --bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
