#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page as the build makes it: it renders without a single warning
# from man or groff, heads itself with the build's version and the date of
# the newest changelog entry in the section of the games, and documents what
# the program really does: no arguments, the settings file, the keyring,
# every proxy variable the fetch code reads, and starting at login.
set -u
SRC=${WUMBLE_SOURCE_DIR:?}
BUILD=${WUMBLE_BINARY_DIR:?}
PAGE=$BUILD/doc/wumble.6

fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

[ -f "$PAGE" ] || fail "the build made no $PAGE"

# Rendered as lintian renders it, and by groff with all its warnings on.
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$PAGE" >"$tmp/out" 2>"$tmp/man.err" \
  || { cat "$tmp/man.err" >&2; fail "man cannot render the page"; }
[ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err" >&2; fail "man warns about the page"; }
groff -man -ww -z -t "$PAGE" 2>"$tmp/groff.err" || { cat "$tmp/groff.err" >&2; fail "groff cannot render the page"; }
[ ! -s "$tmp/groff.err" ] || { cat "$tmp/groff.err" >&2; fail "groff warns about the page"; }
# The text to read, one line to a paragraph so that no word is hyphenated.
LC_ALL=C.UTF-8 MANWIDTH=1000 man -E UTF-8 -l "$PAGE" 2>/dev/null | col -bx >"$tmp/text"
[ -s "$tmp/text" ] || fail "the page renders to nothing"

# The heading: section 6, the build's version, the newest changelog date.
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD/CPackConfig.cmake")
[ -n "$version" ] || fail "no package version in $BUILD/CPackConfig.cmake"
date=$(date -u -d "@$(dpkg-parsechangelog -l "$SRC/CHANGELOG" -S Timestamp)" +%Y-%m-%d) \
  || fail "cannot read the newest date of CHANGELOG"
th=$(grep -m1 '^\.TH ' "$PAGE")
[ "$th" = ".TH WUMBLE 6 \"$date\" \"wumble $version\" \"Games\"" ] \
  || fail "heading is '$th', want section 6, date $date and version $version"

# A manual page opens with these three sections; the others are looked for
# one by one below.
sections=$(grep '^\.SH ' "$PAGE" | head -3 | sed 's/^\.SH //' | tr '\n' '|')
[ "$sections" = "NAME|SYNOPSIS|DESCRIPTION|" ] || fail "the page opens with the sections $sections"
section() { sed -n "/^$1\$/,/^[A-Z][A-Z ]*\$/p" "$tmp/text"; }

grep -qx '       wumble - a pixel-art cat that lives on your desktop' "$tmp/text" || fail "NAME line"
[ "$(section SYNOPSIS | sed -n 2p)" = "       wumble" ] || fail "the synopsis is not the bare command"
section OPTIONS | grep -q 'takes no arguments' || fail "OPTIONS does not say there are no arguments"

# The settings file where the store puts it, below the user's config folder.
store=$(grep -ho '"/wumble/[A-Za-z.]*\.ini"' "$SRC"/src/view/settings/*.cpp | head -1 | tr -d '"')
[ -n "$store" ] || fail "cannot find the settings file name in src/view/settings"
section FILES | grep -qF "~/.config$store" || fail "FILES does not name ~/.config$store"
section FILES | grep -qF "\$XDG_CONFIG_HOME$store" || fail "FILES does not name \$XDG_CONFIG_HOME$store"

# The calendar address in the keyring, and what happens without one.
section CALENDAR | grep -q 'keeps it in the system keyring' || fail "CALENDAR does not name the keyring"
section CALENDAR | grep -q 'Without a usable keyring.* is not remembered' \
  || fail "CALENDAR does not say what happens without a keyring"

# Every proxy variable the fetch code reads, with the upper-case name first.
vars=$(grep -ho '"[A-Za-z_]*_[Pp][Rr][Oo][Xx][Yy]"' "$SRC"/src/bridge/*.cpp | tr -d '"' | sort -u)
[ "$(wc -w <<<"$vars")" -ge 4 ] || fail "cannot find the proxy variables in src/bridge"
env=$(section ENVIRONMENT)
for v in $vars; do
  upper=${v^^} lower=${v,,}
  grep -Eq "^       $upper, $lower\$" <<<"$env" || fail "ENVIRONMENT has no entry '$upper, $lower' for $v"
done

section "STARTING AT LOGIN" | grep -q 'cp /usr/share/applications/io.github.wumble.Wumble.desktop' \
  || fail "STARTING AT LOGIN does not copy the menu entry"
section "STARTING AT LOGIN" | grep -q '~/.config/autostart/' || fail "STARTING AT LOGIN does not name the autostart folder"
echo "manual page test passed"
