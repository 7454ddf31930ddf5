#!/usr/bin/env bash
# `cmake --install` into a fresh prefix lays out the program, its desktop
# entry, its metainfo and the icon in every size, and they refer to each other
# by the names under which they are installed.
set -u
EXE=$1
BUILD=${WUMBLE_BINARY_DIR:?}
APP_ID=io.github.wumble.Wumble
SIZES="16 24 32 48 64 256"

fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
P=$tmp/prefix
cmake --install "$BUILD" --prefix "$P" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "cmake --install"; }

[ -x "$P/bin/wumble" ] || fail "no executable bin/wumble"
cmp -s "$EXE" "$P/bin/wumble" || fail "bin/wumble is not the built program"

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
[ "$(entry Exec)" = wumble ] || fail "Exec= is '$(entry Exec)', not the installed bin/wumble"
[ "$(entry Icon)" = "$APP_ID" ] || fail "Icon= is '$(entry Icon)', the icons are installed as $APP_ID"
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$meta" \
  || fail "the metainfo does not launch the installed $APP_ID.desktop"
grep -q "<binary>wumble</binary>" "$meta" || fail "the metainfo does not provide the binary wumble"

# Nothing else: no tests, benchmarks or tools.
extra=$(cd "$P" && find . -type f | grep -v -e '^./bin/wumble$' -e "^./share/applications/$APP_ID.desktop$" \
  -e "^./share/metainfo/$APP_ID.metainfo.xml$" -e "^./share/icons/hicolor/[0-9]*x[0-9]*/apps/$APP_ID.png$")
[ -z "$extra" ] || fail "unexpected files installed: $extra"
echo "install test passed"
