#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two monitors of different scale (A at 100 %, B at 200 % or 150 %) and no
# window manager: the drag strip moves the window itself, in device pixels,
# and the window stays under the pointer across the boundary, at B's size
# once its centre is on B.
set -u
E2E_SCREEN=2560x1024
E2E_MONITORS=1280
E2E_WINDOW_MANAGER=none
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
EXE=$(readlink -f "$1")
source "$(dirname "$0")/monitors_lib.sh"
cd "$E2E_TMP"

for scale in 2 1.5; do
  export QT_SCREEN_SCALE_FACTORS="A=1;B=$scale"
  e2e_start "$EXE"
  drag_across "$scale" "by hand"
  kill "$APP_PID"
  wait "$APP_PID" 2>/dev/null
done
echo "bare monitors test passed"
