#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How the real program ends when it cannot run: without a display, when its
# display server goes away under it, and when its configuration thread cannot
# be created, it writes "error while running wumble" (or the thread message)
# and exits with status 101, never with Qt's abort. Options on the command
# line are not handed to Qt.
set -u
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
EXE=$(readlink -f "$1")
cd "$E2E_TMP"

# Runs the program to its end with a time limit; sets STATUS and ERR (stderr).
run_to_end() {
  timeout -k 5 60 "$@" 2>err.txt >/dev/null
  STATUS=$?
  ERR=$(cat err.txt)
}

# No display at all, and a display that nobody serves.
for display in "" ":4242"; do
  if [ -n "$display" ] && [ -e /tmp/.X11-unix/X4242 ]; then
    echo "display $display exists on this machine; that case is left out"
    continue
  fi
  run_to_end env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$EXE"
  [ "$STATUS" = 101 ] || fail "display '$display': exit status $STATUS: $ERR"
  grep -q '^error while running wumble: ' <<<"$ERR" || fail "display '$display': message: $ERR"
done

# Options meant for Qt are not obeyed: the program starts as usual.
"$EXE" -platform nosuch 2>err.txt &
APP_PID=$!
for _ in $(seq 200); do
  WIN=$(xdotool search --onlyvisible --pid "$APP_PID" --name '^wumble$' 2>/dev/null | head -1)
  [ -n "$WIN" ] && break
  kill -0 "$APP_PID" 2>/dev/null || break
  sleep 0.05
done
[ -n "$WIN" ] || fail "with -platform nosuch no window appeared: $(cat err.txt)"
# Closing is covered elsewhere; here it only has to be running.
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null

# The display server goes away while the pet runs: a display of this test's
# own, so the window manager's and the other tests' stay.
exec 5> displayfd.txt
Xvfb -displayfd 5 -nolisten tcp -screen 0 640x480x24 >/dev/null 2>&1 &
XPID=$!
E2E_PIDS+=("$XPID")
exec 5>&-
for _ in $(seq 100); do [ -s displayfd.txt ] && break; sleep 0.05; done
[ -s displayfd.txt ] || fail "the second X server did not start"
OWN_DISPLAY=:$(head -1 displayfd.txt)
DISPLAY=$OWN_DISPLAY "$EXE" 2>err.txt &
APP_PID=$!
WIN=""
for _ in $(seq 200); do
  WIN=$(DISPLAY=$OWN_DISPLAY xdotool search --onlyvisible --pid "$APP_PID" --name '^wumble$' 2>/dev/null | head -1)
  [ -n "$WIN" ] && break
  sleep 0.05
done
[ -n "$WIN" ] || fail "no window on the second display"
kill "$XPID"
wait "$XPID" 2>/dev/null
e2e_wait_exit 10
[ "$APP_STATUS" = 101 ] || fail "display server gone: exit status $APP_STATUS: $(cat err.txt)"
grep -q '^error while running wumble: ' err.txt || fail "display server gone: message: $(cat err.txt)"

# The configuration thread cannot be created: run as an unprivileged user
# who may have one thread only. Needs root to change user.
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: the thread-limit case needs root to run the program as another user"
  exit 0
fi
mkdir -m 755 nobody-bin
cp "$EXE" nobody-bin/wumble
chmod 755 nobody-bin/wumble "$E2E_TMP"
run_to_end setpriv --reuid=nobody --regid=nogroup --clear-groups prlimit --nproc=1 nobody-bin/wumble
[ "$STATUS" = 101 ] || fail "one thread allowed: exit status $STATUS: $ERR"
grep -q '^unable to create thread with 8MiB stack: ' <<<"$ERR" || fail "one thread allowed: message: $ERR"
echo "start-up failures test passed"
