#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up everything on a fresh Debian machine, builds, and starts the pet.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/src/wumble
