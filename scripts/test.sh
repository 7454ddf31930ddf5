#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up everything on a fresh Debian machine, builds with warnings as
# errors, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWUMBLE_WERROR=ON >/dev/null
cmake --build build
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
# Proxy settings of the machine must not reach the tests' local servers.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
ctest --test-dir build --output-on-failure -j2

# The library and the unit tests once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own; any report ends
# the test that made it, and the run fails.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWUMBLE_WERROR=ON \
  -DWUMBLE_SANITIZE=ON -DWUMBLE_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-asan --target unit_tests
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j2 -R '^tst_'
