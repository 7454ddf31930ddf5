#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A press on the cat, a move out of the window with the button held and a
# release outside: the cat says nothing, and its pupils are gone, though the
# window system reports the leave only after the release.
set -u
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
EXE=$(readlink -f "$1")
cd "$E2E_TMP"

# The window's own picture.
shot() { import -window "$WIN" -depth 8 "$1"; }

# Whether the speech bubble shows: its paper inside the bottom-left corner
# of its body, where the room has no such colour.
has_bubble() {
  local c
  c=$(convert "$1" -format '%[hex:p{130,100}]' info: 2>/dev/null)
  [ "${c:0:6}" = FFF8EC ]
}
no_bubble() { ! has_bubble "$1"; }

# How many pixels of the pupils' colour the cat's box holds.
pupils_in() {
  convert "$1" -crop 96x96+120+118 +repage -fill black +opaque '#1e2f4d' -fill white -opaque '#1e2f4d' \
    -format '%[fx:round(mean*w*h)]' info:
}

# Takes up to $2 pictures, a tenth of a second apart, until one meets the
# test $1 (a shell function of the picture's file).
within() {
  for _ in $(seq "$2"); do
    shot s.ppm
    "$1" s.ppm && return 0
    sleep 0.1
  done
  return 1
}
# Checks that the picture meets the test $1 in every shot for $2 tenths of a
# second.
throughout() {
  local end=$(( $(date +%s%N) + $2 * 100000000 ))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    shot s.ppm
    "$1" s.ppm || return 1
    sleep 0.05
  done
}
has_pupils() { [ "$(pupils_in "$1")" -gt 0 ]; }
no_pupils() { [ "$(pupils_in "$1")" -eq 0 ]; }

e2e_start "$EXE"
xdotool windowmove --sync "$WIN" 100 100
e2e_geometry

# The first chatter bubble comes 5 s after start and is gone 6.5 s later at
# most; the next comes at least 15 s after the first. The gesture is made in
# that quiet stretch, so any bubble after it is the tap's.
within has_bubble 150 || fail "the first chatter bubble never showed"
within no_bubble 100 || fail "the first chatter bubble did not go"

# The pointer over the cat: the pupils show.
xdotool mousemove --sync $((WX + 150)) $((WY + 140)) mousemove --sync $((WX + 152)) $((WY + 150))
within has_pupils 50 || fail "no pupils with the pointer over the cat"

# Press on the cat and go straight out of the window with the button held:
# the pupils go.
xdotool mousedown 1
sleep 0.1
xdotool mousemove --sync $((WX + 150)) $((WY + WH + 60))
sleep 0.1
xdotool mousemove --sync $((WX + 160)) $((WY + WH + 120))
# A blink hides the pupils too, for one 700 ms tick: they must stay hidden
# longer than that.
within no_pupils 30 || fail "the pupils still show with the pointer outside and the button held"
throughout no_pupils 15 || fail "the pupils came back with the pointer outside and the button held"

# Released outside: no voice line comes (a tap's would show for 3 s).
xdotool mouseup 1
throughout no_bubble 10 || fail "the cat talked after a release outside the window"
no_pupils s.ppm || fail "the pupils show after the release outside"
echo "pointer test passed"
