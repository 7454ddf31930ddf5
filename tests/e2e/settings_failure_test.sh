#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Settings that cannot be stored, in the real window: with the settings
# folder's place taken by a plain file, a new name saved in the editor holds
# for the run and the cat says it could not be stored; after a restart the
# old name is back.
set -u
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
EXE=$1
TOOL=${WUMBLE_TESTTOOL:?}
cd "$E2E_TMP"

# The window's own picture, wherever it is at that moment.
shot() { import -window "$WIN" -depth 8 "$1"; }

for t in 0 1 2 3 4 5 6 7 8; do
  for b in 0 1; do
    QT_QPA_PLATFORM=offscreen "$TOOL" render "ref-$t-$b.png" "$t" "$b" 2>/dev/null || fail "render"
  done
done
# $1: screenshot. Succeeds when it is the start-up picture at some tick,
# which shows the default name "wumble" on the nameplate.
shows_start_picture() {
  for r in ref-*.png; do
    "$TOOL" same "$r" "$1" 2>/dev/null && return 0
  done
  return 1
}

echo "not a folder" >"$XDG_CONFIG_HOME/wumble"

e2e_start "$EXE"
xdotool windowmove --sync "$WIN" 200 150
sleep 1.5   # let the cat land from the placement

# The editor's name field: a new name, then save.
e2e_open_editor
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 felix
xdotool mousemove --sync $((WX + 275)) $((WY + 190)) click 1
sleep 0.3
shot saved.ppm
"$TOOL" says saved.ppm not-stored || { cp saved.ppm /tmp/wumble-not-stored.ppm; fail "no failure line after the save (picture in /tmp/wumble-not-stored.ppm)"; }

e2e_close
e2e_wait_exit 5
[ "$APP_STATUS" = 0 ] || fail "exit status $APP_STATUS"
[ -f "$XDG_CONFIG_HOME/wumble" ] || fail "the file in the settings folder's place was replaced"

# Restarted, with the pointer away (the tool columns stay hidden): the old
# name.
xdotool mousemove 1020 760
e2e_start "$EXE"
sleep 0.5
e2e_geometry
shot restarted.ppm
shows_start_picture restarted.ppm || { cp restarted.ppm /tmp/wumble-restarted.ppm; fail "after a restart the window does not show the old name (picture in /tmp/wumble-restarted.ppm)"; }
e2e_close
e2e_wait_exit 5
echo "settings failure test passed"
