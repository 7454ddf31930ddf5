#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window as a screen reader finds it on the accessibility bus (AT-SPI):
# the window says it is the pet; every control has a name, with the editor
# closed and open; what the cat says is readable while it shows and gone
# once it hides; the calendar URL typed into its masked field is read nowhere,
# neither in the tree nor in the events the program sends; Tab with the
# editor closed reaches every control by name, and in the editor goes round
# its controls by name, and Escape closes it.
set -u
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
EXE=$(readlink -f "$1")
READER="/usr/bin/python3 $(dirname "$(readlink -f "$0")")/atspi_reader.py"
cd "$E2E_TMP"

if [ ! -x /usr/libexec/at-spi-bus-launcher ] || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "SKIP: needs at-spi2-core and python3-pyatspi (bash scripts/install-deps.sh --test)"
  exit 77
fi

# The accessibility bus of this test's own D-Bus session.
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
E2E_PIDS+=($!)
# Asked whether the bus has an owner, D-Bus starts nothing itself.
a11y_bus_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 200); do a11y_bus_up && break; sleep 0.05; done
a11y_bus_up || fail "the accessibility bus did not come up"

# One voice line, and no smart lines: whatever the cat says is that line.
LINE="mrrp from the screen reader test $$"
mkdir -p "$XDG_CONFIG_HOME/wumble"
cat >"$XDG_CONFIG_HOME/wumble/settings.ini" <<EOF
[General]
phrases="[\"$LINE\"]"
smartOff=1
EOF

e2e_start "$EXE" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
xdotool windowmove --sync "$WIN" 200 150
e2e_geometry

# The window tells what it is.
$READER dump >closed.txt || fail "could not read the tree"
frame=$(awk -F'\t' -v at="'0.0'" '$1 == at {print $2 "\t" $4 "\t" $5}' closed.txt)
grep -q "'wumble, a desktop pet cat'" <<<"$frame" || fail "the window's name: $frame"
grep -q "pixel-art cat" <<<"$frame" || fail "the window's description: $frame"

# Every control named, with the editor closed: the columns show while the
# pointer is in the window.
xdotool mousemove --sync $((WX + 60)) $((WY + 225))
sleep 0.3
$READER unnamed >&2 || fail "controls without a name with the editor closed"
$READER dump >closed.txt
for name in classic loaf longhair "ginger cat" "gray cat" "black cat" "snow cat" room night meadow \
  sunny cloudy rainy sunshower "edit voice lines" quit; do
  awk -F'\t' -v role="'push button'" '$2 == role {print $4}' closed.txt | grep -qxF "'$name'" \
    || fail "no button named \"$name\""
done

# The keyboard with the editor closed and the pointer away, as a screen
# reader hears it: Tab goes through every swatch, the editor button and the
# close glyph by name, and back to the window. The columns show while one of
# their buttons holds the focus and hide once it has left them.
shows() { $READER dump | awk -F'\t' -v n="'$1'" '$4 == n && $3 ~ /showing/ {found = 1} END {exit !found}'; }
xdotool mousemove --sync $((WX + 400)) $((WY + 120))
xdotool windowactivate --sync "$WIN"
sleep 0.3
shows classic && fail "the columns show with the pointer away before any key"
heard=()
for _ in $(seq 17); do
  xdotool key Tab
  sleep 0.2
  heard+=("$($READER focused)")
  [ "${heard[-1]}" = classic ] && { shows classic || fail "the columns do not show while a swatch has the focus"; }
  [ "${heard[-1]}" = quit ] && { shows classic && fail "the columns stay once the focus has left them"; }
done
expected=(classic loaf longhair "ginger cat" "gray cat" "black cat" "snow cat" "edit voice lines" room night meadow
  sunny cloudy rainy sunshower quit "")
[ "$(printf '%s|' "${heard[@]}")" = "$(printf '%s|' "${expected[@]}")" ] \
  || fail "Tab with the editor closed went through: $(printf '[%s] ' "${heard[@]}")"

# A chatter line (the first at 5 s, for 4 s; on a slow machine the next,
# within 40 s more) shows in an object, and once the bubble hides it is
# nowhere.
touch said-at-start
$READER said "$LINE" said-at-start 45 >said.txt || { cat said.txt >&2; fail "no chatter line was readable"; }
$READER gone "$LINE" 6 >&2 || fail "the line stays readable after the bubble hid"

# A tap on the cat: the line is readable within 2 s, where nothing held it
# before, and the object that holds it tells listeners so.
rm -f tapped
$READER listen 5 >tap-events.txt &
listener=$!
$READER said "$LINE" tapped 2 >said.txt &
waiter=$!
for _ in $(seq 200); do grep -q ready said.txt 2>/dev/null && grep -q ready tap-events.txt 2>/dev/null && break; sleep 0.05; done
# The file marks the moment of the tap: made just before it, so that the
# line cannot come before its mark.
xdotool mousemove --sync $((WX + 160)) $((WY + 165))
touch tapped
xdotool click 1
wait $waiter || { cat said.txt >&2; fail "the tapped line was not readable within 2 s"; }
cat said.txt
wait $listener
grep -F "$LINE" tap-events.txt | grep -q -E '^object:(property-change:accessible-name|text-changed:insert)' \
  || { cat tap-events.txt >&2; fail "no name or text change event carried the tapped line"; }

# The editor open: every control named.
editor_showing() { awk -F'\t' -v n="'voice-line editor'" '$4 == n && $3 ~ /showing/ {found = 1} END {exit !found}' "$1"; }
open_editor() {
  xdotool mousemove --sync $((WX + 22)) $((WY + 179)) click 1
  for _ in $(seq 50); do
    $READER dump >"$1"
    editor_showing "$1" && return 0
    sleep 0.1
  done
  fail "the editor did not open"
}
open_editor open.txt
$READER unnamed >&2 || fail "controls without a name with the editor open"

# The calendar URL typed into the masked field, with a listener on every
# event: it is read nowhere, neither in the tree nor in any event. The
# field's text events carry mask characters only, one per typed character.
URL="https://calendar.example/private-$$-q7x.ics"
# Events of the masked field that carry any character the URL could have.
leaks() { awk -F'\t' '$1 ~ /^object:text-changed/ && $5 ~ /^password text/ && $4 ~ /[[:alnum:]:\/._-]/' "$1"; }
$READER listen 60 >events.txt &
listener=$!
for _ in $(seq 200); do grep -q ready events.txt 2>/dev/null && break; sleep 0.05; done
grep -q ready events.txt || fail "the event listener did not start"
xdotool windowactivate --sync "$WIN"
# Tab goes to the name field first, then to the calendar field.
xdotool key Tab Tab
sleep 0.3
xdotool type --delay 20 "$URL"
sleep 1
$READER dump >typed.txt
typed=$(awk -F'\t' '$1 == "object:text-changed:insert" && $5 ~ /^password text/' events.txt | wc -l)
[ "$typed" -ge ${#URL} ] || fail "the masked field sent $typed insertions for ${#URL} typed characters"
grep -F -e "$URL" -e "private-$$" typed.txt events.txt && fail "the calendar URL is readable on the bus"
[ -z "$(leaks events.txt)" ] || { leaks events.txt >&2; fail "the masked field's events carry its text"; }

# Saved (Return in the field) and the editor opened again: the field is
# filled with the stored URL, and that is not read either.
xdotool key Return
for _ in $(seq 50); do
  $READER dump >saved.txt
  editor_showing saved.txt || break
  sleep 0.1
done
open_editor reopened.txt
sleep 0.5
kill "$listener" 2>/dev/null
wait "$listener" 2>/dev/null
grep -F "'google calendar secret ics url (optional)'" reopened.txt | grep -q "'password text'" \
  || fail "no masked calendar field after opening again"
refilled=$(awk -F'\t' -v n="${#URL}" '$1 ~ /^object:text-changed:insert/ && $5 ~ /^password text/ && $3 >= n' events.txt | wc -l)
[ "$refilled" -ge 1 ] || fail "opening again did not fill the masked field with the stored URL"
grep -F -e "$URL" -e "private-$$" reopened.txt events.txt && fail "the stored calendar URL is readable on the bus"
[ -z "$(leaks events.txt)" ] || { leaks events.txt >&2; fail "the masked field's events carry the stored URL"; }

# The keyboard in the open editor, as a screen reader hears it: Tab goes
# round every control by its name, and Escape closes the editor.
xdotool windowactivate --sync "$WIN"
heard=()
for _ in $(seq 8); do
  xdotool key Tab
  sleep 0.2
  heard+=("$($READER focused)")
done
expected=(name "google calendar secret ics url (optional)" "how to get this" "smart lines (time, facts, reminders)"
  "voice lines (one per line)" reset save name)
[ "$(printf '%s|' "${heard[@]}")" = "$(printf '%s|' "${expected[@]}")" ] \
  || fail "Tab in the editor went through: $(printf '[%s] ' "${heard[@]}")"
xdotool key Escape
sleep 0.3
$READER dump >escaped.txt
editor_showing escaped.txt && fail "Escape did not close the editor"

e2e_close
e2e_wait_exit 5
echo "screen reader test passed"
