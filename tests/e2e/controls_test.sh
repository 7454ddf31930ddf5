#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The hover controls in the real window under openbox: the tool columns show
# at their places while the pointer is inside, a press-drag on the strip moves
# the window and lifts the cat, key b steps the scene, and the close glyph
# ends the program with status 0 without moving the window.
set -u
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
EXE=$(readlink -f "$1")
TOOL=${WUMBLE_TESTTOOL:?}
cd "$E2E_TMP"

# The window's own picture, wherever it is at that moment.
shot() { import -window "$WIN" -depth 8 "$1"; }
# Colours (rrggbb) of the given points of a picture, one per line.
pixels() { "$TOOL" pixels "$@" 2>/dev/null; }
pixel() { pixels "$1" "$2" "$3"; }

# The top row of the cat's head: the first row from 80 down where both ear
# tips (sprite columns 5 and 17, rows that never bend) show the outline. The
# speech bubble, when it shows, hides the lifted head (its bottom border is on
# rows 103 to 105 above these columns).
top_of_cat() {
  local args=() y
  for y in $(seq 80 139); do args+=(135 "$y" 137 "$y" 171 "$y" 173 "$y"); done
  pixels "$1" "${args[@]}" | paste - - - - | awk '
    $1 == "3a2d26" && $2 == "3a2d26" && $3 == "3a2d26" && $4 == "3a2d26" { print NR + 79; found = 1; exit }
    END { if (!found) print "none" }'
}

expect_pixel() {  # picture x y colour what
  local got
  got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$5 at ($2,$3): $got, expected $4"
}

e2e_start "$EXE"
STARTED=$SECONDS
xdotool windowmove --sync "$WIN" 200 150
# Let the cat land from the placement: it takes about a second, but on a
# loaded machine the program can see the move late and the fall end later,
# so after that second wait (up to 8 s more) for two pictures in a row with
# the cat at rest.
sleep 1.5
rest=0
for _ in $(seq 30); do
  shot rest.ppm
  if [ "$(top_of_cat rest.ppm)" = 124 ]; then rest=$((rest + 1)); else rest=0; fi
  [ $rest = 2 ] && break
  sleep 0.25
done
e2e_geometry

# Pointer outside: no columns.
shot outside.ppm
[ "$(pixel outside.ppm 22 99)" != e69a52 ] || fail "a column shows with the pointer outside"

# Pointer inside (over the floor, away from every control): the columns at
# the places of the layout table.
xdotool mousemove --sync $((WX + 60)) $((WY + 225))
sleep 0.4
shot inside.ppm
expect_pixel inside.ppm 15 30 fff8ec "design swatch 0 border"
expect_pixel inside.ppm 28 43 fff8ec "design swatch 0 border"
expect_pixel inside.ppm 15 66 fff8ec "design swatch 2 border"
i=0
for c in e69a52 9aa0a8 55505a f0e9da; do
  expect_pixel inside.ppm 22 $((99 + 18 * i)) "$c" "fur swatch $i"
  i=$((i + 1))
done
expect_pixel inside.ppm 9 172 fff8ec "editor button border"
expect_pixel inside.ppm 34 185 fff8ec "editor button border"
expect_pixel inside.ppm 11 174 3a2d26 "editor icon outline"
i=0
for c in c39a76 232342 9ec46a; do
  expect_pixel inside.ppm 304 $((37 + 18 * i)) "$c" "scene swatch $i"
  i=$((i + 1))
done
i=0
for c in ffdd57 9aa5ad 4a7dc9; do
  expect_pixel inside.ppm 304 $((99 + 18 * i)) "$c" "weather swatch $i"
  i=$((i + 1))
done
expect_pixel inside.ppm 299 148 ffdd57 "sunshower, sun half"
expect_pixel inside.ppm 308 157 4a7dc9 "sunshower, rain half"
expect_pixel inside.ppm 310 159 fff8ec "weather swatch 3 border"

# Key b: room, night, meadow, room. The upper wall changes with the scene.
xdotool windowactivate --sync "$WIN"
room=$(pixel inside.ppm 100 30)
xdotool key b
sleep 0.3
shot night.ppm
night=$(pixel night.ppm 100 30)
[ "$night" = 1c1c38 ] || fail "after b the wall is $night (room: $room), not the night's"
xdotool key shift+b
sleep 0.3
shot still-night.ppm
[ "$(pixel still-night.ppm 100 30)" = 1c1c38 ] || fail "B (shift) changed the scene"
xdotool key b b
sleep 0.3
shot room-again.ppm
[ "$(pixel room-again.ppm 100 30)" = "$room" ] || fail "three presses of b do not come back to the room"

# Drag by the strip: the window follows the pointer and the cat hangs 26
# pixels higher while it moves. The first speech bubble (from 5 s, for at most
# 6.5 s) is gone by 12 s after the start, and the next comes 15 s or more
# after the first.
top=$(top_of_cat inside.ppm)
[ "$top" = 124 ] || fail "at rest: cat top at $top, expected 124"
while [ $SECONDS -lt $((STARTED + 12)) ]; do sleep 0.2; done
e2e_geometry
x0=$WX y0=$WY
# Sideways first (no vertical stretch, so the head's top row is exact), then
# down.
xdotool mousemove --sync $((x0 + 100)) $((y0 + 9)) mousedown 1
lifted=no
for i in $(seq 1 30); do
  xdotool mousemove --sync $((x0 + 100 + 4 * i)) $((y0 + 9))
  sleep 0.04
  if [ "$lifted" = no ] && [ $((i % 5)) = 0 ]; then
    shot drag.ppm
    t=$(top_of_cat drag.ppm)
    [ "$t" = 98 ] && lifted=yes
  fi
done
for i in $(seq 1 10); do
  xdotool mousemove --sync $((x0 + 220)) $((y0 + 9 + 6 * i))
  sleep 0.04
done
xdotool mouseup 1
sleep 0.3
e2e_geometry
[ "$WX" = $((x0 + 120)) ] && [ "$WY" = $((y0 + 60)) ] || fail "window at $WX,$WY after the drag, expected $((x0 + 120)),$((y0 + 60))"
[ "$lifted" = yes ] || fail "the cat was not lifted during the drag (last top: ${t:-none})"

# A double click on the strip neither maximises nor resizes the window.
sleep 1.5
e2e_geometry
x0=$WX y0=$WY
xdotool mousemove --sync $((x0 + 60)) $((y0 + 9)) click --repeat 2 --delay 80 1
sleep 0.4
e2e_geometry
[ "$WW" = 320 ] && [ "$WH" = 240 ] || fail "size ${WW}x${WH} after a double click on the strip"
[ "$WX" = "$x0" ] && [ "$WY" = "$y0" ] || fail "a double click on the strip moved the window to $WX,$WY"
xprop -id "$WIN" _NET_WM_STATE | grep -q MAXIMIZED && fail "a double click on the strip maximised the window"

# The close glyph lies over the strip: a press on it and a pull move nothing;
# a release away from it is no click.
e2e_geometry
x0=$WX y0=$WY
xdotool mousemove --sync $((x0 + 311)) $((y0 + 10)) mousedown 1
xdotool mousemove --sync $((x0 + 260)) $((y0 + 60))
sleep 0.2
xdotool mouseup 1
sleep 0.2
kill -0 "$APP_PID" 2>/dev/null || fail "a press on the close glyph released elsewhere closed the window"
e2e_geometry
[ "$WX" = "$x0" ] && [ "$WY" = "$y0" ] || fail "a press on the close glyph moved the window to $WX,$WY"

# A click on it ends the program, with status 0.
xdotool mousemove --sync $((x0 + 311)) $((y0 + 10)) click 1
e2e_wait_exit 5
[ "$APP_STATUS" = 0 ] || fail "exit status $APP_STATUS after the close glyph"
echo "controls test passed"
