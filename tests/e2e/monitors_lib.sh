# SPDX-License-Identifier: MIT
# Steps shared by the two-monitor tests (sourced after lib.sh): monitor A is
# device pixels 0 to 1279 at 100 %, B from 1280 on at the scale under test.

# $2 logical pixels at scale $1, in device pixels.
device() { /usr/bin/python3 -c "import sys; print(round(float(sys.argv[1]) * int(sys.argv[2])))" "$1" "$2"; }

# Waits (up to 5 s) until the window is $1 by $2 device pixels; sets WX WY WW
# WH either way.
settled_size() {
  for _ in $(seq 100); do
    e2e_geometry
    [ "$WW" = "$1" ] && [ "$WH" = "$2" ] && return 0
    sleep 0.05
  done
  return 1
}

# Drags the window by its strip from A onto B, 16 device pixels a step: from
# the first step on the window keeps its place under the pointer (a window
# manager may take the pointer a few pixels later than the press), on the
# strip, and its size is B's once its centre is there. $1: B's scale; $2: what
# moves the window, for the messages.
drag_across() {
  local scale=$1 how=$2 x px py i dx="" dy="" x0
  xdotool windowmove --sync "$WIN" 900 300
  settled_size 320 240 || fail "$how at $scale: ${WW}x${WH} on A"
  sleep 0.5
  x0=$WX
  px=$((WX + 100)) py=$((WY + 9))
  xdotool mousemove --sync "$px" "$py" mousedown 1
  sleep 0.1
  for i in $(seq 1 40); do
    x=$((px + 16 * i))
    xdotool mousemove --sync "$x" "$py"
    sleep 0.04
    for _ in $(seq 25); do
      e2e_geometry
      if [ -z "$dx" ]; then
        [ "$WX" != "$x0" ] && break
      else
        [ "$WX" = $((x - dx)) ] && [ "$WY" = $((py - dy)) ] && break
      fi
      sleep 0.02
    done
    if [ -z "$dx" ]; then
      dx=$((x - WX)) dy=$((py - WY))
      { [ "$dx" -ge 90 ] && [ "$dx" -le 110 ] && [ "$dy" -ge 0 ] && [ "$dy" -le 18 ]; } \
        || { xdotool mouseup 1; fail "$how at $scale: the pointer is at $dx,$dy in the window, not on the strip where it was pressed"; }
    fi
    [ "$WX" = $((x - dx)) ] && [ "$WY" = $((py - dy)) ] \
      || { xdotool mouseup 1; fail "$how at $scale: pointer at $x,$py, window at $WX,$WY, expected $((x - dx)),$((py - dy))"; }
  done
  # The centre is on B by now: the window has B's size.
  settled_size "$(device "$scale" 320)" "$(device "$scale" 240)" \
    || { xdotool mouseup 1; fail "$how at $scale: ${WW}x${WH} on B during the drag"; }
  xdotool mouseup 1
  sleep 0.2
  settled_size "$(device "$scale" 320)" "$(device "$scale" 240)" \
    || fail "$how at $scale: ${WW}x${WH} on B after the drag"
}
