#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up everything on a fresh Debian machine, builds with warnings as
# errors, and runs the whole test suite, off the network.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
chmod 700 "$work"
deps=""
trap '[ -n "$deps" ] && kill "$deps" 2>/dev/null; rm -rf "$work"' EXIT
bash scripts/install-deps.sh --test-build
# The test tools install while the builds run, which need none of them.
bash scripts/install-deps.sh --test >"$work/deps.log" 2>&1 &
deps=$!

common=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWUMBLE_WERROR=ON -DWUMBLE_BENCH=OFF)
# The program as it ships, and the tests that start it: real windows, the
# package, the fuzzers (which build their own targets with clang).
cmake -S . -B build "${common[@]}" -DWUMBLE_TESTS=ON -DWUMBLE_UNIT_TESTS=OFF -DWUMBLE_SHELL_TESTS=ON >/dev/null
# The unit tests, built once, with AddressSanitizer and
# UndefinedBehaviorSanitizer: any report ends the test that made it.
cmake -S . -B build-asan "${common[@]}" -DWUMBLE_SANITIZE=ON -DWUMBLE_TESTS=ON -DWUMBLE_UNIT_TESTS=ON \
  -DWUMBLE_SHELL_TESTS=OFF >/dev/null
cmake --build build
cmake --build build-asan --target unit_tests
wait "$deps" || { cat "$work/deps.log" >&2; echo "installing the test tools failed" >&2; exit 1; }
deps=""
cat "$work/deps.log"

# One CTest run over both folders, so that both cores stay busy to the end.
# Two tests at a time: the real-window tests follow the window manager's
# timing, which slows down under load (at four at a time one of them lost
# its keystrokes); three at a time was no faster.
mkdir "$work/runtime" "$work/suite"
printf 'subdirs("%s")\nsubdirs("%s")\n' "$PWD/build-asan" "$PWD/build" >"$work/suite/CTestTestfile.cmake"
export XDG_RUNTIME_DIR="$work/runtime"

# Off the network: as root the run gets a network namespace of its own whose
# only device is the loopback (tests start their servers there); otherwise
# every proxy variable points at a closed port of the loopback, so a request
# that is not for the loopback fails before any name is looked up.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
run=(ctest --test-dir "$work/suite" --output-on-failure -j2)
if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then
  unshare --net bash -c 'ip link set lo up && exec "$@"' sealed "${run[@]}"
else
  export HTTPS_PROXY=http://127.0.0.1:9 HTTP_PROXY=http://127.0.0.1:9 ALL_PROXY=http://127.0.0.1:9
  export NO_PROXY=127.0.0.1,localhost,::1
  "${run[@]}"
fi
