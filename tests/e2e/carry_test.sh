#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A window moved by another program carries the cat: while the window moves
# the cat hangs 26 pixels higher, and once the window has been still it is
# back on the rug. The same holds for a start that first removes an outdated
# keyring entry (the marker a keyring write that was never confirmed leaves in
# the settings file).
set -u
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
EXE=$(readlink -f "$1")
cd "$E2E_TMP"

# The top row of the cat's head: the first outline-coloured pixel, scanning
# down from row $2, in the columns of both ear tips (sprite columns 5 and 17,
# on rows that never bend). Prints that row, or "none". The speech bubble
# ends above row 106 and its tail misses these columns, so a scan from 106
# is never fooled by it; the lifted head (top at 98) is hidden while the
# bubble shows.
top_of_cat() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
first = int(sys.argv[2])
# Binary PPM: "P6", width, height, maxval, then RGB bytes.
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    if data[pos:pos + 1] == b'#':
        pos = data.index(b'\n', pos) + 1
        continue
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
pos += 1
assert fields[0] == b'P6' and fields[3] == b'255', fields
w = int(fields[1])
def px(x, y):
    i = pos + 3 * (y * w + x)
    return tuple(data[i:i + 3])
OUTLINE = (0x3a, 0x2d, 0x26)
for y in range(first, 140):
    if all(px(x, y) == OUTLINE for x in (135, 137, 171, 173)):
        print(y)
        break
else:
    print("none")
PY
}

# The window's own picture, wherever it is at that moment.
shot() { import -window "$WIN" -depth 8 "$1"; }

e2e_start "$EXE"
# Put the window at a known place and let the cat land from that move.
xdotool windowmove "$WIN" 100 100
sleep 1.5
shot rest-before.ppm
top=$(top_of_cat rest-before.ppm 106)
[ "$top" = 124 ] || fail "at rest: cat top at $top, expected 124"

# Moves the window sideways (no stretch), to and fro by 4 pixels every 40 ms,
# from one xdotool process so the steps stay evenly spaced. --sync makes each
# step reach the server at once; without it xdotool sends them all at its
# exit. It runs long enough to outlast a speech bubble; it is stopped once the
# lifted cat has been seen. $1: what the run is, for the failure message.
lifts_when_moved() {
  local steps=() i k n lifted=no
  for i in $(seq 1 400); do
    k=$((i % 100))
    [ "$k" -gt 50 ] && k=$((100 - k))
    steps+=(windowmove --sync "$WIN" $((100 + 4 * k)) 100 sleep 0.04)
  done
  timeout 60 xdotool "${steps[@]}" &
  MOVER=$!
  E2E_PIDS+=("$MOVER")

  sleep 0.5
  top=none
  for n in $(seq 1 40); do
    kill -0 "$MOVER" 2>/dev/null || break
    shot moving.ppm
    top=$(top_of_cat moving.ppm 80)
    if [ "$top" = 98 ]; then
      lifted=yes
      break
    fi
    sleep 0.3
  done
  kill "$MOVER" 2>/dev/null
  wait "$MOVER" 2>/dev/null
  [ "$lifted" = yes ] || fail "$1: while the window moved the cat did not hang at 98 (last top: $top)"
}

lifts_when_moved "first start"

# Still for half a second: the cat has dropped; give a slow machine a little
# longer for the landing squash to fade.
sleep 0.5
top=none
for n in 1 2 3 4 5 6; do
  shot rest-after.ppm
  top=$(top_of_cat rest-after.ppm 106)
  [ "$top" = 124 ] && break
  sleep 0.25
done
[ "$top" = 124 ] || fail "after the window stopped: cat top at $top, expected 124"
e2e_close
e2e_wait_exit 5

# A start with the marker of an outdated keyring entry in the settings file.
mkdir -p "$XDG_CONFIG_HOME/wumble"
printf '[General]\nkeyringOutdated-icsUrl=1\n' >"$XDG_CONFIG_HOME/wumble/settings.ini"
e2e_start "$EXE"
xdotool windowmove "$WIN" 100 100
sleep 1.5
lifts_when_moved "start with an outdated keyring entry"
e2e_close
e2e_wait_exit 5
echo "carry test passed"
