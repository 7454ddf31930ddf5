#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real window under GNOME's window manager and compositor (mutter as an
# X11 window manager) instead of openbox: it has no drop shadow (no pixel
# around it is darker than without it) and keeps its other properties (on
# top, a taskbar window, no frame); a drag by its strip moves it with the
# pointer and the cat dangles meanwhile; and when the pointer leaves right
# after the drag, the tool columns hide.
set -u
E2E_WINDOW_MANAGER=mutter
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
EXE=$(readlink -f "$1")
TOOL=${WUMBLE_TESTTOOL:?}
cd "$E2E_TMP"

shot() { import -window "$WIN" -depth 8 "$1"; }
pixel() { "$TOOL" pixels "$1" "$2" "$3" 2>/dev/null; }
# The top row of the cat's head (as in controls_test): 124 at rest, 98 lifted.
top_of_cat() {
  local args=() y
  for y in $(seq 80 139); do args+=(135 "$y" 137 "$y" 171 "$y" 173 "$y"); done
  "$TOOL" pixels "$1" "${args[@]}" 2>/dev/null | paste - - - - | awk '
    $1 == "3a2d26" && $2 == "3a2d26" && $3 == "3a2d26" && $4 == "3a2d26" { print NR + 79; found = 1; exit }
    END { if (!found) print "none" }'
}

# What the screen shows around where the window will be, before it is there.
AREA=400x320+260+160
import -window root -crop "$AREA" +repage without.png

e2e_start "$EXE"
STARTED=$SECONDS
xdotool windowmove --sync "$WIN" 300 200
sleep 1.5
e2e_geometry
[ "$WX,$WY ${WW}x$WH" = "300,200 320x240" ] || fail "window at $WX,$WY ${WW}x$WH, not at 300,200 320x240"
props=$(xprop -id "$WIN" _NET_WM_STATE _NET_WM_WINDOW_TYPE _MOTIF_WM_HINTS)
grep -q '_NET_WM_STATE_ABOVE' <<<"$props" || fail "not on top: $props"
grep -q '_NET_WM_WINDOW_TYPE_NORMAL' <<<"$props" || fail "not a normal (taskbar) window: $props"
grep -q 'SKIP_TASKBAR' <<<"$props" && fail "skips the taskbar: $props"
grep -q '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x1, 0x0' <<<"$props" || fail "decorations: $props"

# No shadow: around the window (40 pixels on each side) nothing is darker
# than the same place without it. A compositor paints in its own time: the
# last of a few tries counts.
ok=no
for _ in 1 2 3 4 5; do
  import -window root -crop "$AREA" +repage with.png
  if "$TOOL" darker with.png without.png 40 40 320 240 2>darker.txt; then ok=yes; break; fi
  sleep 0.3
done
[ $ok = yes ] || fail "a shadow around the window: $(cat darker.txt)"

# The drag by the strip, sideways, once the first chatter bubble has gone
# (from 5 s after the start, for at most 6.5 s).
while [ $SECONDS -lt $((STARTED + 12)) ]; do sleep 0.2; done
xdotool mousemove --sync 400 209 mousedown 1
lifted=no t=none
for i in $(seq 1 30); do
  xdotool mousemove --sync $((400 + 4 * i)) 209
  sleep 0.04
  if [ $lifted = no ] && [ $((i % 5)) = 0 ]; then
    shot drag.ppm
    t=$(top_of_cat drag.ppm)
    [ "$t" = 98 ] && lifted=yes
  fi
done
xdotool mouseup 1
# Straight on out of the window, below it.
xdotool mousemove --sync 500 600
sleep 0.5
e2e_geometry
[ "$WX,$WY" = "420,200" ] || fail "window at $WX,$WY after the drag, expected 420,200"
[ $lifted = yes ] || fail "the cat did not dangle during the drag (last top: $t)"
shot after.ppm
[ "$(pixel after.ppm 22 99)" != e69a52 ] || fail "the tool columns still show with the pointer gone after the drag"
[ "$(pixel after.ppm 304 37)" != c39a76 ] || fail "the right column still shows with the pointer gone after the drag"

e2e_close
e2e_wait_exit 5
[ "$APP_STATUS" = 0 ] || fail "exit status $APP_STATUS after the close"
echo "mutter test passed"
