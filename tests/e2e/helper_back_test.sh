#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The network helper missing at start-up and put back while the program
# runs: the start-up fetch fails quietly (nothing on stderr, no helper), and
# the calendar fetch after the next save in the editor starts the helper,
# without a restart.
set -u
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
EXE=$(readlink -f "$1")
HELPER=$(dirname "$EXE")/wumble-fetch
[ -x "$HELPER" ] || fail "no network helper beside $EXE"
cd "$E2E_TMP"
# The program alone in a folder of its own: it looks for its helper beside
# itself (and in ../lib/games/wumble/), and finds none.
mkdir bin
cp "$EXE" bin/wumble

helper_running() { pgrep -x -P "$APP_PID" wumble-fetch >/dev/null; }

e2e_start "$E2E_TMP/bin/wumble"
xdotool windowmove --sync "$WIN" 200 150
# Past the start-up fetch of the day fact (made once the first picture is
# on the screen, or after 2 s), which finds no helper.
sleep 3
helper_running && fail "a helper runs though there is none"
grep -i 'helper' "$APP_LOG" && fail "the program wrote about its missing helper on stderr"

cp "$HELPER" bin/wumble-fetch
sleep 1
helper_running && fail "a helper was started with nothing to fetch"

# The editor, then Tab from the name field to the calendar field; Enter
# there saves, and a save fetches the calendar.
e2e_open_editor
xdotool key --clearmodifiers Tab
xdotool type --delay 20 'https://127.0.0.1:9/calendar.ics'
xdotool key --clearmodifiers Return
for _ in $(seq 200); do
  helper_running && break
  sleep 0.05
done
helper_running || fail "the calendar fetch after the save started no helper"

e2e_close
e2e_wait_exit 10
[ "$APP_STATUS" = 0 ] || fail "exit status $APP_STATUS"
grep -i 'helper' "$APP_LOG" && fail "the program wrote about its helper on stderr"
echo "helper back test passed"
