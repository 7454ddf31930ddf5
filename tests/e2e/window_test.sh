#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real window under openbox: its properties, its picture at 100 % and
# 150 % scale, and closing it.
set -u
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
EXE=$1
TOOL=${WUMBLE_TESTTOOL:?}
cd "$E2E_TMP"

# Renders of the start-up picture for the first ticks, with and without a
# blink, at 100 % and at 150 %: the surface scaled by nearest neighbour, the
# overlays (the close glyph) drawn at the device's resolution.
for t in 0 1 2 3 4 5 6 7 8; do
  for b in 0 1; do
    QT_QPA_PLATFORM=offscreen "$TOOL" render "ref-$t-$b.png" "$t" "$b" 2>/dev/null || fail "render"
    QT_QPA_PLATFORM=offscreen "$TOOL" render "ref15-$t-$b.png" "$t" "$b" 1.5 2>/dev/null || fail "render"
  done
done

# $1: screenshot, $2: prefix of the renders. Prints the tick and the blink of
# the render it matches ("3 0"); fails when it matches none.
which_render() {
  local r
  r=$("$TOOL" match "$1" "$2"-*.png 2>/dev/null) || return 1
  r=${r%.png}
  r=${r#"$2"-}
  echo "${r%-*} ${r#*-}"
}

e2e_start "$EXE"
sleep 0.5
props=$(xprop -id "$WIN" WM_NAME _NET_WM_STATE _MOTIF_WM_HINTS _NET_WM_WINDOW_TYPE)
grep -q 'WM_NAME(STRING) = "wumble"' <<<"$props" || fail "title: $props"
grep -q '_NET_WM_STATE_ABOVE' <<<"$props" || fail "not always on top: $props"
grep -q '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x1, 0x0' <<<"$props" || fail "decorations: $props"
grep -q '_NET_WM_WINDOW_TYPE_NORMAL' <<<"$props" || fail "not a normal (taskbar) window: $props"
xprop -id "$WIN" _NET_WM_STATE | grep -q SKIP_TASKBAR && fail "skips the taskbar"
xprop -id "$WIN" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "no 32x32 icon"
e2e_geometry
[ "$WW" = 320 ] && [ "$WH" = 240 ] || fail "size ${WW}x${WH}"
# Neither the window manager nor the user may resize it.
hints=$(xprop -id "$WIN" WM_NORMAL_HINTS)
grep -q 'minimum size: 320 by 240' <<<"$hints" && grep -q 'maximum size: 320 by 240' <<<"$hints" \
  || fail "resizable: $hints"
e2e_shot shot.png
read -r t0 _ < <(which_render shot.png ref) \
  || { cp shot.png /tmp/wumble-window-shot.png; fail "the window does not show the surface (screenshot in /tmp/wumble-window-shot.png)"; }
# Each tick redraws: the window soon shows a later tick. (From 5 s on the first
# chatter's bubble is on it, which no render has; the search ends there.)
later=""
for _ in $(seq 60); do
  e2e_shot later.png
  read -r t _ < <(which_render later.png ref) || break
  [ "$t" -gt "$t0" ] && { later=$t; break; }
  sleep 0.1
done
[ -n "$later" ] || fail "the picture did not change with the tick (it stayed at tick $t0)"

# The system close (Alt+F4 through openbox) ends the process with status 0.
e2e_close
e2e_wait_exit 5
[ "$APP_STATUS" = 0 ] || fail "exit status $APP_STATUS after Alt+F4"

# At 150 % the client area is 480 by 360 and shows the same picture, scaled.
e2e_start "$EXE" QT_SCALE_FACTOR=1.5
sleep 0.5
e2e_geometry
[ "$WW" = 480 ] && [ "$WH" = 360 ] || fail "scaled size ${WW}x${WH}"
hints=$(xprop -id "$WIN" WM_NORMAL_HINTS)
grep -q 'minimum size: 480 by 360' <<<"$hints" && grep -q 'maximum size: 480 by 360' <<<"$hints" \
  || fail "resizable at 150 %: $hints"
e2e_shot shot15.png
read -r t b < <(which_render shot15.png ref15) \
  || { cp shot15.png /tmp/wumble-window-shot15.png; fail "the scaled window does not show the surface (screenshot in /tmp/wumble-window-shot15.png)"; }
# The same picture as at 100 %, every cell scaled by nearest neighbour and not
# smoothed; only the close glyph, drawn at the screen's resolution, differs.
"$TOOL" scaled "ref-$t-$b.png" shot15.png $("$TOOL" glyph 2>/dev/null) \
  || { cp shot15.png /tmp/wumble-window-shot15.png; fail "the scaled window is not the picture scaled by nearest neighbour (screenshot in /tmp/wumble-window-shot15.png)"; }
e2e_close
e2e_wait_exit 5
[ "$APP_STATUS" = 0 ] || fail "exit status $APP_STATUS"
echo "window test passed"
