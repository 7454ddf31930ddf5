#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the screenshot shown in the README and the software centre
# (docs/screenshot.png): the built program in its own X server at 200 %
# scale, once its first speech bubble is up. Build first (scripts/build.sh).
# Usage: bash scripts/screenshot.sh [OUT.png]
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$(realpath -m "${1:-$ROOT/docs/screenshot.png}")
source "$ROOT/tests/e2e/lib.sh"
e2e_enter "$@"
e2e_start "$ROOT/build/src/wumble" QT_SCALE_FACTOR=2
# The first speech bubble comes 5 s after start.
sleep 6.5
e2e_shot "$OUT"
e2e_close
e2e_wait_exit 5
echo "wrote $OUT"
