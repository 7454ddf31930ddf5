#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package: built with CPack from the build folder, checked by
# lintian (no error and no warning), installed with dpkg, the installed
# /usr/games/wumble started under Xvfb and openbox until its window shows with
# the installed 32-pixel icon, then the package is removed again, also when a
# step fails. Installing needs root (or sudo without a password); a wumble
# already on the machine is left alone. In both cases the install is skipped
# after the package has been built and linted.
set -u
BUILD=${WUMBLE_BINARY_DIR:?}
APP_ID=io.github.wumble.Wumble

source "$(dirname "$0")/lib.sh"
e2e_enter "$@"

# Two runs of this test on one machine (two build folders) take turns.
exec 9>>/tmp/wumble-package-test.lock || fail "cannot open /tmp/wumble-package-test.lock"
flock -w 300 9 || fail "another package test holds /tmp/wumble-package-test.lock"

# Build the package into the test's own folder.
cpack --config "$BUILD/CPackConfig.cmake" -B "$E2E_TMP/pkg" >"$E2E_TMP/cpack.log" 2>&1 \
  || { cat "$E2E_TMP/cpack.log" >&2; fail "cpack"; }
DEB=$(ls "$E2E_TMP"/pkg/wumble_*.deb 2>/dev/null | head -1)
[ -n "$DEB" ] || fail "cpack made no wumble_*.deb"

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD/CPackConfig.cmake")
[ "$(dpkg-deb -f "$DEB" Package)" = wumble ] || fail "package name $(dpkg-deb -f "$DEB" Package)"
[ "$(dpkg-deb -f "$DEB" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$DEB" Version), build $version"
depends=$(dpkg-deb -f "$DEB" Depends)
for d in libsecret-1-0 libqt6widgets6 libcurl4 libc6; do
  grep -Eq "(^|, )$d( |,|$)" <<<"$depends" || fail "Depends lacks $d: $depends"
done
# The game's section and the game's place agree.
[ "$(dpkg-deb -f "$DEB" Section)" = games ] || fail "package section $(dpkg-deb -f "$DEB" Section)"
# The documents are looked for in the package, not after installing it: a
# machine may be set to leave /usr/share/man and /usr/share/doc out.
dpkg-deb -c "$DEB" >"$E2E_TMP/contents.txt" || fail "dpkg-deb cannot list $DEB"
for f in /usr/games/wumble /usr/share/man/man6/wumble.6.gz /usr/share/doc/wumble/copyright /usr/share/doc/wumble/changelog.gz; do
  awk -v f=".$f" '$NF == f { found = 1 } END { exit !found }' "$E2E_TMP/contents.txt" || fail "the package has no $f"
done

# lintian, the way a distribution checks a package: any error or warning
# fails the test; its notes are shown but pass.
LINTED=""
if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error,warning --display-info "$DEB" >"$E2E_TMP/lintian.log" 2>&1
  status=$?
  grep -v '^running with root privileges' "$E2E_TMP/lintian.log"
  [ $status = 0 ] || fail "lintian fails the package"
  ! grep -Eq '^[EW]: ' "$E2E_TMP/lintian.log" || fail "lintian reports errors or warnings"
  LINTED=1
fi
# Said last, after everything else has passed: a SKIP line marks the whole
# test as skipped.
lintian_skipped() {
  [ -n "$LINTED" ] || echo "SKIP: lintian is not installed (bash scripts/install-deps.sh --test installs it); the package was not linted"
}

if [ "$(id -u)" -eq 0 ]; then
  AS_ROOT=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  AS_ROOT=(sudo -n)
else
  lintian_skipped
  echo "SKIP: installing the package needs root or sudo without a password"
  exit 0
fi
if [ -e /usr/games/wumble ]; then
  lintian_skipped
  echo "SKIP: /usr/games/wumble already exists on this machine; leaving it alone"
  exit 0
fi
state=$(dpkg-query -W -f='${db:Status-Status}' wumble 2>/dev/null)
if [ -n "$state" ] && [ "$state" != not-installed ]; then
  lintian_skipped
  echo "SKIP: a package wumble is already known to dpkg (state $state); leaving it alone"
  exit 0
fi

INSTALLED=""
remove_package() {
  if [ -n "${APP_PID:-}" ]; then
    kill "$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null
    APP_PID=""
  fi
  if [ -n "$INSTALLED" ]; then
    INSTALLED=""
    "${AS_ROOT[@]}" dpkg --purge wumble >"$E2E_TMP/remove.log" 2>&1 \
      || { cat "$E2E_TMP/remove.log" >&2; echo "FAIL: could not remove the package" >&2; return 1; }
  fi
  return 0
}
trap 'remove_package; e2e_cleanup' EXIT
trap 'exit 1' INT TERM HUP

INSTALLED=1
"${AS_ROOT[@]}" dpkg -i "$DEB" >"$E2E_TMP/install.log" 2>&1 \
  || { cat "$E2E_TMP/install.log" >&2; fail "dpkg -i"; }
for f in /usr/games/wumble /usr/share/applications/$APP_ID.desktop /usr/share/metainfo/$APP_ID.metainfo.xml \
         /usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,256x256}/apps/$APP_ID.png; do
  [ -e "$f" ] || fail "the package did not install $f"
done

# The installed program shows its window, with the installed 32-pixel icon
# as the window icon.
e2e_start /usr/games/wumble
xprop -id "$WIN" -f _NET_WM_ICON 32c _NET_WM_ICON | sed 's/^[^=]*= //; s/, /\n/g' | head -1026 >"$E2E_TMP/wm-icon.txt"
stream -map rgba -storage-type char /usr/share/icons/hicolor/32x32/apps/$APP_ID.png - 2>/dev/null \
  | od -An -v -tu1 -w4 >"$E2E_TMP/png-icon.txt"
awk 'NR == FNR { png[NR] = $0; n = NR; next }
     FNR == 1 || FNR == 2 { if ($1 != 32) bad = "not 32 by 32"; next }
     { split(png[FNR - 2], c, " "); v = $1 + 0
       a = int(v / 16777216); r = int(v / 65536) % 256; g = int(v / 256) % 256; b = v % 256
       if (a == 0 && c[4] == 0) next
       if (a - c[4] > 1 || c[4] - a > 1 || r - c[1] > 1 || c[1] - r > 1 || g - c[2] > 1 || c[2] - g > 1 || b - c[3] > 1 || c[3] - b > 1)
         { bad = "pixel " FNR - 3 " differs"; exit }
       seen++ }
     END { if (!bad && (n != 1024 || FNR != 1026)) bad = "sizes differ"; if (bad) { print bad; exit 1 } }' \
  "$E2E_TMP/png-icon.txt" "$E2E_TMP/wm-icon.txt" >"$E2E_TMP/icon-diff.txt" \
  || fail "the window icon is not the installed 32x32 icon: $(cat "$E2E_TMP/icon-diff.txt")"
e2e_close
e2e_wait_exit 5
[ "$APP_STATUS" = 0 ] || fail "the installed program exited with status $APP_STATUS"

remove_package || exit 1
[ ! -e /usr/games/wumble ] || fail "/usr/games/wumble is still there after removing the package"
state=$(dpkg-query -W -f='${db:Status-Status}' wumble 2>/dev/null)
[ -z "$state" ] || [ "$state" = not-installed ] || fail "package state after removal: $state"
echo "package test passed"
lintian_skipped
