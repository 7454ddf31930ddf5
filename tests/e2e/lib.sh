# SPDX-License-Identifier: MIT
# Shared set-up for the real-window tests: each test runs inside its own
# D-Bus session and its own X server (Xvfb) with the openbox window manager,
# with a throwaway HOME and runtime folder.
#
# Usage at the top of a test:  source "$(dirname "$0")/lib.sh"; e2e_enter "$@"
#
# Set before that, a test may ask for another desktop:
#   E2E_WINDOW_MANAGER=mutter  GNOME's window manager and compositor
#                              (mutter --x11) instead of openbox; =none for
#                              no window manager at all
#   E2E_SCREEN=WxH             the X screen's size (default 1024x768)
#   E2E_MONITORS=W             the screen split into two RandR monitors side
#                              by side, A from the left edge W pixels wide and
#                              B the rest (see monitors.py); Qt scales each by
#                              its name in QT_SCREEN_SCALE_FACTORS

e2e_enter() {
  if [ -z "${WUMBLE_E2E_INNER:-}" ]; then
    # The throwaway HOME is set before the D-Bus session starts, so services
    # it starts on demand (the keyring) live there too.
    E2E_TMP=$(mktemp -d)
    export E2E_TMP WUMBLE_E2E_INNER=1
    export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/home/.config" XDG_RUNTIME_DIR="$E2E_TMP/run"
    export XDG_DATA_HOME="$E2E_TMP/home/.local/share" XDG_CACHE_HOME="$E2E_TMP/home/.cache"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
    chmod 700 "$XDG_RUNTIME_DIR"
    # No test reaches the network: as root the whole test (X server, D-Bus,
    # keyring, program) runs in a network namespace of its own whose only
    # device is the loopback, down, so the program's day-fact request cannot
    # leave the machine. They all share the one namespace, because abstract
    # unix sockets (which X and D-Bus use) are per network namespace. Without
    # root, only the proxy variables (below) keep it on the machine.
    local net=()
    if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then
      net=(unshare --net)
    fi
    "${net[@]}" dbus-run-session -- bash "$0" "$@"
    status=$?
    rm -rf "$E2E_TMP"
    exit $status
  fi
  if [ "$WUMBLE_E2E_INNER" = 1 ]; then
    e2e_own_display "$@"
  fi
  unset QT_QPA_PLATFORM QT_SCALE_FACTOR WAYLAND_DISPLAY
  unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
  # Port 9 (discard) of the loopback, where nothing listens: every request
  # fails there, before any name is looked up, also inside the namespace
  # (where a look-up would fail too, but is tried).
  export HTTPS_PROXY=http://127.0.0.1:9 HTTP_PROXY=http://127.0.0.1:9 ALL_PROXY=http://127.0.0.1:9
  # The program notes the steps of quitting (the close request reaching the
  # window, the event loop ending, the process ending) on stderr.
  export QT_LOGGING_RULES="wumble.quit.debug=true"
  E2E_RUNS=0
  E2E_PIDS=()
  trap e2e_cleanup EXIT
  # An unlocked keyring of the test's own, so saving a secret never brings up
  # an unlock dialog.
  printf 'test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  # The monitors come before the window manager, which reads them at start.
  if [ -n "${E2E_MONITORS:-}" ]; then
    : >"$E2E_TMP/monitors.out"
    /usr/bin/python3 "$(dirname "$0")/monitors.py" "$E2E_MONITORS" >"$E2E_TMP/monitors.out" 2>&1 &
    E2E_PIDS+=($!)
    for _ in $(seq 200); do
      grep -q '^ready' "$E2E_TMP/monitors.out" && break
      sleep 0.05
    done
    grep -q '^ready' "$E2E_TMP/monitors.out" || fail "no monitors: $(cat "$E2E_TMP/monitors.out")"
  fi
  E2E_WM_NAME=${E2E_WINDOW_MANAGER:-openbox}
  local wm_cmd=(openbox)
  case $E2E_WM_NAME in
    openbox) ;;
    mutter) wm_cmd=(mutter --x11 --replace --sm-disable) ;;
    none)
      xdotool mousemove 1020 760
      return 0
      ;;
    *) fail "unknown window manager $E2E_WM_NAME" ;;
  esac
  # On a loaded machine openbox can take seconds to come up; a test that went
  # on without it would lose every shortcut (Alt+F4) and every placement.
  # Now and then, with several of these tests starting at the same moment,
  # openbox reports that it cannot open the display (the cause is not known
  # yet): that one step is tried up to three times, each failure shown on
  # stderr, and the test fails only if all three fail.
  local try
  for try in 1 2 3; do
    "${wm_cmd[@]}" >"$E2E_TMP/openbox.log" 2>&1 &
    E2E_WM=$!
    for _ in $(seq 600); do
      e2e_wm_up && break
      kill -0 "$E2E_WM" 2>/dev/null || break
      sleep 0.05
    done
    e2e_wm_up && break
    echo "$E2E_WM_NAME exited at start (try $try): $(cat "$E2E_TMP/openbox.log")" >&2
    sleep 0.2
  done
  E2E_PIDS+=($E2E_WM)
  e2e_wm_up || fail "$E2E_WM_NAME did not come up within 30 s"
  # Keep the pointer away from where windows appear.
  xdotool mousemove 1020 760
}

# Runs the test again inside an X server of its own. The server picks a free
# display and writes its number once it accepts connections (-displayfd):
# no lock files to probe, so tests starting or ending at the same moment
# never race for a display, as `xvfb-run -a` can.
e2e_own_display() {
  local numfile="$E2E_TMP/display" xpid status
  Xvfb -displayfd 5 -screen 0 "${E2E_SCREEN:-1024x768}x24" -nolisten tcp 5>"$numfile" >"$E2E_TMP/xvfb.log" 2>&1 &
  xpid=$!
  for _ in $(seq 600); do
    [ -n "$(head -1 "$numfile" 2>/dev/null)" ] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$(head -1 "$numfile" 2>/dev/null)" ]; then
    echo "FAIL: the X server did not start: $(cat "$E2E_TMP/xvfb.log")" >&2
    kill "$xpid" 2>/dev/null
    exit 1
  fi
  DISPLAY=":$(head -1 "$numfile")" WUMBLE_E2E_INNER=2 bash "$0" "$@"
  status=$?
  kill "$xpid" 2>/dev/null
  wait "$xpid" 2>/dev/null
  exit $status
}

e2e_wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

e2e_cleanup() {
  [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null
  for p in "${E2E_PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts the program given as $1 (extra env as further args) and sets
# APP_PID, WIN (its visible window's id) and APP_LOG (a copy of its stderr).
e2e_start() {
  local exe=$1; shift
  E2E_RUNS=$((E2E_RUNS + 1))
  APP_LOG="$E2E_TMP/app-$E2E_RUNS.log"
  : >"$APP_LOG"
  env "$@" "$exe" 2> >(tee -a "$APP_LOG" >&2) &
  APP_PID=$!
  WIN=""
  for _ in $(seq 200); do
    WIN=$(xdotool search --onlyvisible --pid "$APP_PID" --name '^wumble$' 2>/dev/null | head -1)
    [ -n "$WIN" ] && break
    sleep 0.05
  done
  [ -n "$WIN" ] || fail "no window appeared"
}

# Opens the editor the way a user does and clicks into its name field: the
# pointer into the window (the columns show), the editor button at the foot
# of the left column, then the name field. Sets WX WY WW WH.
e2e_open_editor() {
  e2e_geometry
  xdotool mousemove --sync $((WX + 60)) $((WY + 225))
  sleep 0.4
  xdotool mousemove --sync $((WX + 22)) $((WY + 178)) click 1
  sleep 0.3
  xdotool mousemove --sync $((WX + 150)) $((WY + 43)) click 1
}

# Window geometry: sets WX WY WW WH (position of the client area, size).
e2e_geometry() {
  local info
  info=$(xwininfo -id "$WIN")
  WX=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  WY=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  WW=$(awk '/^  Width:/ {print $2}' <<<"$info")
  WH=$(awk '/^  Height:/ {print $2}' <<<"$info")
}

# Screenshot of the window's client area into $1.
e2e_shot() {
  e2e_geometry
  import -window root -crop "${WW}x${WH}+${WX}+${WY}" +repage "$1"
}

# Closes the window the way a user does: Alt+F4, which openbox turns into
# a close request (WM_DELETE_WINDOW).
e2e_close() {
  local try
  for try in 1 2 3; do
    xdotool windowactivate --sync "$WIN" 2>/dev/null
    xdotool key alt+F4
    for _ in $(seq 40); do
      kill -0 "$APP_PID" 2>/dev/null || return 0
      e2e_close_arrived && return 0
      sleep 0.05
    done
    # On a loaded machine the key can reach the window before openbox has
    # given it the focus; then openbox never sees the shortcut. Only this
    # step is retried: once the request has arrived, quitting is the
    # program's own business.
    echo "e2e: Alt+F4 number $try brought no close request to the program within 2 s" >&2
    # A main thread that is stuck would not log the request either: say
    # whether it was waiting for events.
    e2e_main_thread >&2
    echo "e2e: openbox $(kill -0 "$E2E_WM" 2>/dev/null && echo running || echo "not running"); $(xprop -root _NET_ACTIVE_WINDOW 2>&1)" >&2
    [ "$try" -lt 3 ] && echo "e2e: pressing Alt+F4 again" >&2
  done
}

# The program's main thread: its state and a short backtrace.
e2e_main_thread() {
  echo "e2e: main thread state: $(awk '{print $3}' "/proc/$APP_PID/stat" 2>/dev/null)"
  if command -v gdb >/dev/null; then
    gdb -p "$APP_PID" -batch -ex "bt 8" 2>/dev/null | grep -E '^#'
  fi
}

# Succeeds once the program has logged that a close request reached its window.
e2e_close_arrived() { grep -q 'close request reached the window' "${APP_LOG:-/dev/null}" 2>/dev/null; }

# Waits up to $1 seconds (default 5) for the app to exit; sets APP_STATUS.
e2e_wait_exit() {
  local limit=${1:-5}
  for _ in $(seq $((limit * 20))); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      wait "$APP_PID"
      APP_STATUS=$?
      return 0
    fi
    sleep 0.05
  done
  # Say how far quitting got and where it is stuck before giving up.
  if e2e_close_arrived; then
    echo "e2e: the close request reached the program, which did not end; its quit log:" >&2
  else
    echo "e2e: no close request reached the program; its quit log:" >&2
  fi
  grep 'wumble.quit' "${APP_LOG:-/dev/null}" >&2
  if command -v gdb >/dev/null; then
    gdb -p "$APP_PID" -batch -ex "thread apply all bt 12" 2>/dev/null | grep -E '^(#|Thread)' >&2
  fi
  xprop -root _NET_ACTIVE_WINDOW >&2
  kill "$APP_PID" 2>/dev/null
  fail "the program did not exit"
}
