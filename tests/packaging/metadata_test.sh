#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators and agree
# with the build: the metainfo's newest release is the build's version, and
# the screenshot it names is the one committed and shown in the README.
set -u
SRC=${WUMBLE_SOURCE_DIR:?}
BUILD=${WUMBLE_BINARY_DIR:?}
APP_ID=io.github.wumble.Wumble
META=$SRC/packaging/$APP_ID.metainfo.xml
DESKTOP=$SRC/packaging/wumble.desktop

fail() { echo "FAIL: $*" >&2; exit 1; }

appstreamcli validate --no-net "$META" || fail "appstreamcli rejects $META"
desktop-file-validate "$DESKTOP" || fail "desktop-file-validate rejects $DESKTOP"

# The first <release> is the newest.
release=$(grep -o '<release [^>]*version="[^"]*"' "$META" | head -1 | sed 's/.*version="\([^"]*\)"/\1/')
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD/CPackConfig.cmake")
[ -n "$version" ] || fail "no package version in $BUILD/CPackConfig.cmake"
[ "$release" = "$version" ] || fail "newest release in the metainfo is '$release', the build is '$version'"

grep -q "<id>$APP_ID</id>" "$META" || fail "metainfo id is not $APP_ID"
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$META" \
  || fail "metainfo does not launch $APP_ID.desktop"

# Screenshot: the URL points at docs/screenshot.png in the repository, the
# file is there with the size the metainfo states, and the README shows it.
image=$(grep -o '<image [^>]*>[^<]*</image>' "$META" | head -1)
[ -n "$image" ] || fail "no screenshot image in the metainfo"
case "$image" in
  *'>https://'*/docs/screenshot.png'</image>') ;;
  *) fail "screenshot URL is not an https URL of docs/screenshot.png: $image" ;;
esac
shot=$SRC/docs/screenshot.png
kind=$(file -b "$shot") || fail "no $shot"
w=$(sed -n 's/.*width="\([0-9]*\)".*/\1/p' <<<"$image")
h=$(sed -n 's/.*height="\([0-9]*\)".*/\1/p' <<<"$image")
case "$kind" in
  "PNG image data, $w x $h,"*) ;;
  *) fail "docs/screenshot.png is '$kind', the metainfo says ${w}x${h}" ;;
esac
grep -q '](docs/screenshot.png)' "$SRC/README.md" || fail "README does not show docs/screenshot.png"
echo "metadata test passed"
