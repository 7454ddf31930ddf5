#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install` into a fresh prefix lays out the program (where games go),
# its desktop entry, its metainfo, the icon in every size, the manual page and
# the copyright and changelog files; they refer to each other by the names
# under which they are installed, and the manual page names every one of them.
set -u
EXE=$1
SRC=${WUMBLE_SOURCE_DIR:?}
BUILD=${WUMBLE_BINARY_DIR:?}
APP_ID=io.github.wumble.Wumble
SIZES="16 24 32 48 64 256"

fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
P=$tmp/prefix
cmake --install "$BUILD" --prefix "$P" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "cmake --install"; }

[ -x "$P/games/wumble" ] || fail "no executable games/wumble"
cmp -s "$EXE" "$P/games/wumble" || fail "games/wumble is not the built program"
# The network helper, where the program looks for it (lib/games/wumble/ beside games/).
[ -x "$P/lib/games/wumble/wumble-fetch" ] || fail "no executable lib/games/wumble/wumble-fetch"

desktop=$P/share/applications/$APP_ID.desktop
meta=$P/share/metainfo/$APP_ID.metainfo.xml
[ -f "$desktop" ] || fail "no share/applications/$APP_ID.desktop"
[ -f "$meta" ] || fail "no share/metainfo/$APP_ID.metainfo.xml"
desktop-file-validate "$desktop" || fail "the installed desktop entry is not valid"

for s in $SIZES; do
  icon=$P/share/icons/hicolor/${s}x${s}/apps/$APP_ID.png
  kind=$(file -b "$icon") || fail "no ${s}x${s} icon"
  case "$kind" in
    "PNG image data, $s x $s, 8-bit/color RGBA"*) ;;
    *) fail "the ${s}x${s} icon is '$kind'" ;;
  esac
done

# What the desktop entry and the metainfo name is what was installed.
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = wumble ] || fail "Exec= is '$(entry Exec)', not the installed games/wumble"
[ "$(entry Icon)" = "$APP_ID" ] || fail "Icon= is '$(entry Icon)', the icons are installed as $APP_ID"
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$meta" \
  || fail "the metainfo does not launch the installed $APP_ID.desktop"
grep -q "<binary>wumble</binary>" "$meta" || fail "the metainfo does not provide the binary wumble"

# The documents, compressed as Debian wants them: gzip -9 with neither the
# file's name nor a time stamp inside.
doc=$P/share/doc/wumble
man=$P/share/man/man6/wumble.6.gz
cmp -s "$SRC/packaging/copyright" "$doc/copyright" || fail "share/doc/wumble/copyright is not packaging/copyright"
for gz in "$doc/changelog.gz" "$man"; do
  kind=$(file -b "$gz") || fail "no $gz"
  case "$kind" in
    *"was \""* | *"last modified"*) fail "${gz#"$P"/} keeps a name or time stamp: $kind" ;;
    "gzip compressed data, max compression,"*) ;;
    *) fail "${gz#"$P"/} is '$kind', not gzip -9" ;;
  esac
done
gzip -dc "$doc/changelog.gz" | cmp -s - "$SRC/CHANGELOG" || fail "share/doc/wumble/changelog.gz is not CHANGELOG"
gzip -dc "$man" | cmp -s - "$BUILD/doc/wumble.6" || fail "share/man/man6/wumble.6.gz is not the built page"

# Nothing else: no tests, benchmarks or tools.
extra=$(cd "$P" && find . -type f | grep -v -e '^./games/wumble$' -e '^./lib/games/wumble/wumble-fetch$' \
  -e "^./share/applications/$APP_ID.desktop$" \
  -e "^./share/metainfo/$APP_ID.metainfo.xml$" -e "^./share/icons/hicolor/[0-9]*x[0-9]*/apps/$APP_ID.png$" \
  -e '^./share/man/man6/wumble.6.gz$' -e '^./share/doc/wumble/copyright$' -e '^./share/doc/wumble/changelog.gz$')
[ -z "$extra" ] || fail "unexpected files installed: $extra"

# The manual page's list of installed files (as the package lays them out,
# under /usr) names each file installed, the icons by one pattern.
page=$(gzip -dc "$man" | sed -n '/^\.SH FILES/,/^\.SH /p')
(cd "$P" && find . -type f) | sed 's|^\./|/usr/|; s|/hicolor/[0-9]*x[0-9]*/|/hicolor/*/|' | sort -u | while read -r f; do
  grep -Fqx ".I $f" <<<"$page" || fail "the manual page's FILES does not name $f"
done || exit 1
echo "install test passed"
