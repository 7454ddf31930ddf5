#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A close by the window manager (Alt+F4 through openbox) that comes while a
# save writes a new calendar URL into the keyring: the window goes at once,
# also while the keyring is stopped; the program ends with status 0 once the
# keyring has confirmed the write; and after a restart the keyring holds the
# URL the user saved. Closed 0, 20 and 500 ms into the save, with a healthy
# keyring and with one that is stopped over the save (resumed a second after
# it was stopped, and not before the window is gone). A keyring stopped for
# longer than the program waits at its end never confirms the write: the next
# start removes what the keyring holds, so no calendar comes back from it.
set -u
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
EXE=$(readlink -f "$1")
cd "$E2E_TMP"

# The keyring daemon of this session.
KEYRING_PID=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
  awk '/uint32/ {print $2}')
[ -n "$KEYRING_PID" ] || fail "no keyring daemon in this session"

stored_url() { secret-tool lookup server wumble user icsUrl 2>/dev/null; }
SETTINGS="$XDG_CONFIG_HOME/wumble/settings.ini"

window_shown() { xwininfo -id "$WIN" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# $1: URL to save, $2: seconds from the save to the close, $3: seconds the
# keyring is stopped from just before the save (0: not stopped); it is
# resumed no sooner than the window is gone.
save_then_close() {
  local url=$1 delay=$2 stop=$3 stopped_at
  e2e_start "$EXE"
  xdotool windowmove --sync "$WIN" 200 150
  sleep 1   # the start-up's keyring read is over
  # The editor, then Tab from the name field to the calendar field.
  e2e_open_editor
  xdotool key --clearmodifiers Tab ctrl+a
  xdotool type --delay 5 "$url"
  xdotool windowactivate --sync "$WIN"
  if [ "$stop" != 0 ]; then
    kill -STOP "$KEYRING_PID"
    stopped_at=$(date +%s%N)
  fi
  # Return in the calendar field saves; one xdotool process keeps the delay.
  xdotool key Return sleep "$delay" key alt+F4
  for _ in $(seq 40); do
    e2e_close_arrived && break
    sleep 0.05
  done
  if ! e2e_close_arrived; then
    # Only the window manager's step is retried; the delay is lost then.
    echo "e2e: the close did not arrive; closing again (url $url)" >&2
    e2e_close
  fi
  if [ "$stop" != 0 ]; then
    # The window goes while the keyring is still stopped: the program does
    # not wait for the keyring before it handles the close.
    for _ in $(seq 100); do
      window_shown || break
      sleep 0.05
    done
    if window_shown; then
      kill -CONT "$KEYRING_PID"
      fail "$url: the window stayed 5 s after the close while the keyring was stopped"
    fi
    local left
    left=$((stop * 1000 - ($(date +%s%N) - stopped_at) / 1000000))
    [ "$left" -gt 0 ] && sleep "$(printf '%d.%03d' $((left / 1000)) $((left % 1000)))"
    kill -CONT "$KEYRING_PID"
  fi
  e2e_wait_exit 6
  [ "$APP_STATUS" = 0 ] || fail "$url: exit status $APP_STATUS"
  # A restart (which removes an entry the marker calls outdated), then the
  # keyring as the next start finds it.
  e2e_start "$EXE"
  sleep 1.5
  e2e_close
  e2e_wait_exit 5
}

for stop in 0 1; do
  for delay in 0 0.02 0.5; do
    url="https://cal.example/ics/stop-$stop-delay-$delay.ics"
    save_then_close "$url" "$delay" "$stop"
    got=$(stored_url)
    [ "$got" = "$url" ] || fail "closed $delay s into a save (keyring stopped $stop s): keyring holds '$got', saved '$url'"
    grep -q keyringOutdated "$SETTINGS" 2>/dev/null && fail "closed $delay s into a save (keyring stopped $stop s): marker left in the settings file"
  done
done

# Stopped past the program's wait at its end: the write is never confirmed.
save_then_close "https://cal.example/ics/never.ics" 0.5 4
got=$(stored_url)
[ -z "$got" ] || fail "a write the keyring never confirmed: after a restart the keyring still holds '$got'"
echo "close during save test passed"
