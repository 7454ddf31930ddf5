#!/usr/bin/env bash
# Sets up everything on a fresh Debian machine, builds, and starts the pet.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/src/wumble
