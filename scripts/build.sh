#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, configures and builds the program into build/:
# no tests and no benchmarks unless asked for. Extra arguments go to the
# CMake configure step (-DWUMBLE_TESTS=ON, -DWUMBLE_BENCH=ON after
# `bash scripts/install-deps.sh --bench`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWUMBLE_TESTS=OFF -DWUMBLE_BENCH=OFF "$@" >/dev/null
cmake --build build
