#!/usr/bin/env bash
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

# $1: screenshot, $2: prefix of the renders. Succeeds when one render matches.
matches_a_render() {
  for r in "$2"-*.png; do
    "$TOOL" same "$r" "$1" 2>/dev/null && return 0
  done
  return 1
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
e2e_shot shot.png
matches_a_render shot.png ref || { cp shot.png /tmp/wumble-window-shot.png; fail "the window does not show the surface (screenshot in /tmp/wumble-window-shot.png)"; }

# The system close (Alt+F4 through openbox) ends the process with status 0.
e2e_close
e2e_wait_exit 5
[ "$APP_STATUS" = 0 ] || fail "exit status $APP_STATUS after Alt+F4"

# At 150 % the client area is 480 by 360 and shows the same picture, scaled.
e2e_start "$EXE" QT_SCALE_FACTOR=1.5
sleep 0.5
e2e_geometry
[ "$WW" = 480 ] && [ "$WH" = 360 ] || fail "scaled size ${WW}x${WH}"
e2e_shot shot15.png
matches_a_render shot15.png ref15 || { cp shot15.png /tmp/wumble-window-shot15.png; fail "the scaled window does not show the surface (screenshot in /tmp/wumble-window-shot15.png)"; }
e2e_close
e2e_wait_exit 5
[ "$APP_STATUS" = 0 ] || fail "exit status $APP_STATUS"
echo "window test passed"
