#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two monitors of different scale on one X screen, under openbox: A at 100 %
# on the left and B at 200 %, 150 % or 125 % on the right (RandR monitors and
# QT_SCREEN_SCALE_FACTORS). At each scale:
# - the redraw invariant test's crossingMonitors scenario: the window moved
#   onto B and back and carried across both ways is 320x240 logical pixels on
#   its monitor and shows exactly what a full repaint shows at every step,
#   and the cat hangs as in any sideways carry at every sample;
# - the program started with the pointer on B comes up there at 320x240
#   logical pixels;
# - dragged by its strip from A onto B, the window stays under the pointer at
#   every step and has B's size once its centre is on B.
set -u
E2E_SCREEN=2560x1024
E2E_MONITORS=1280
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
EXE=$(readlink -f "$1")
BIN=${WUMBLE_BINARY_DIR:?}
TST="$BIN/tests/tst_redrawinvariant"
[ -x "$TST" ] || fail "$TST is not built"
source "$(dirname "$0")/monitors_lib.sh"
cd "$E2E_TMP"

# openbox places a new window on the monitor that holds the pointer, while Qt
# makes it for the primary monitor, A; and it moves a window exactly with the
# pointer, without holding it back at the edges of monitors and windows.
mkdir -p "$XDG_CONFIG_HOME/openbox"
sed -e 's|<monitor>Primary</monitor>|<monitor>Mouse</monitor>|' \
  -e 's|<strength>[0-9]*</strength>|<strength>0</strength>|' \
  -e 's|<screen_edge_strength>[0-9]*</screen_edge_strength>|<screen_edge_strength>0</screen_edge_strength>|' \
  /etc/xdg/openbox/rc.xml >"$XDG_CONFIG_HOME/openbox/rc.xml"
[ "$(grep -c -e '<monitor>Mouse</monitor>' -e '<strength>0</strength>' -e '<screen_edge_strength>0<' \
  "$XDG_CONFIG_HOME/openbox/rc.xml")" = 3 ] || fail "cannot set openbox's placement and resistance"
openbox --reconfigure

for scale in 2 1.5 1.25; do
  export QT_SCREEN_SCALE_FACTORS="A=1;B=$scale"
  QT_QPA_PLATFORM=xcb "$TST" crossingMonitors \
    || fail "at $scale the window crossing the monitors is not right (pictures in $BIN/pictures/realwindow/)"

  # Started on B (the pointer's monitor): at B's size from its first frame on.
  xdotool mousemove --sync 1900 900
  e2e_start "$EXE"
  settled_size "$(device "$scale" 320)" "$(device "$scale" 240)" \
    || fail "at $scale started at $WX,$WY: ${WW}x${WH}, expected $(device "$scale" 320)x$(device "$scale" 240) on B"
  [ "$WX" -ge 1280 ] || fail "at $scale the window started at $WX,$WY, not on B"
  kill "$APP_PID"
  wait "$APP_PID" 2>/dev/null

  e2e_start "$EXE"
  drag_across "$scale" "openbox"
  kill "$APP_PID"
  wait "$APP_PID" 2>/dev/null
done
echo "monitors test passed"
