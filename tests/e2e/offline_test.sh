#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Nothing a real-window test starts leaves the machine: the program, traced
# from start to close, tries to fetch its day fact, and every attempt to reach
# an address outside this machine fails before a packet goes out.
set -u
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
EXE=$(readlink -f "$1")
cd "$E2E_TMP"
command -v strace >/dev/null || fail "strace is missing (bash scripts/install-deps.sh --test installs it)"

strace -f -qq -o trace.txt -e trace=connect,sendto,sendmsg,sendmmsg "$EXE" 2>err.txt &
APP_PID=$!
APP_LOG=$E2E_TMP/err.txt
WIN=""
for _ in $(seq 400); do
  WIN=$(xdotool search --onlyvisible --pid "$APP_PID" --name '^wumble$' 2>/dev/null | head -1)
  [ -z "$WIN" ] && WIN=$(xdotool search --onlyvisible --name '^wumble$' 2>/dev/null | head -1)
  [ -n "$WIN" ] && break
  sleep 0.05
done
[ -n "$WIN" ] || fail "no window appeared: $(cat err.txt)"

# Network calls (connect and the send calls) that name an Internet address.
inet_calls() { grep -E '(connect|sendto|sendmsg|sendmmsg)\(.*(AF_INET|AF_INET6)' trace.txt; }
# The day-fact request is made at start-up; wait until it has been tried.
for _ in $(seq 200); do
  inet_calls >/dev/null && break
  sleep 0.05
done
sleep 0.5
e2e_close
e2e_wait_exit 10
[ "$APP_STATUS" = 0 ] || fail "exit status $APP_STATUS: $(cat err.txt)"

inet_calls >attempts.txt || fail "the program never tried the network, so this test shows nothing: $(head -50 trace.txt)"
# An attempt that did not fail at once, or a non-blocking connect in
# progress, may have reached something; so may one to an address that is not
# this machine's loopback when it succeeded.
while IFS= read -r line; do
  case "$line" in
    *"= -1 ENETUNREACH"* | *"= -1 ECONNREFUSED"* | *"= -1 EADDRNOTAVAIL"*) ;;
    *)
      grep -Eq 'inet_addr\("127\.|inet_pton\(AF_INET6, "::1"' <<<"$line" && continue
      fail "a call may have reached the network: $line"
      ;;
  esac
done <attempts.txt
echo "offline test passed ($(wc -l <attempts.txt) attempts, all refused)"
