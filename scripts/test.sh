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
