#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The desktop entry and the AppStream metainfo pass their validators (the
# metainfo with no warning even when pedantic) and agree with the build: the
# metainfo's newest release is the build's version and the newest CHANGELOG
# entry, and the screenshot it names is the one committed and shown in the
# README. The licence is named alike everywhere, and the package's copyright
# file is machine-readable and carries the licence of every file built into
# the program, word for word as the Debian packages they come from state it.
set -u
SRC=${WUMBLE_SOURCE_DIR:?}
BUILD=${WUMBLE_BINARY_DIR:?}
APP_ID=io.github.wumble.Wumble
META=$SRC/packaging/$APP_ID.metainfo.xml
DESKTOP=$SRC/packaging/wumble.desktop

fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Pedantic hints ("P:") are shown, not failed: the one this metainfo gets is
# for the capital letter in its id, which desktop file, icons and window
# class share.
appstreamcli validate --pedantic --no-net "$META" >"$tmp/appstream.log" 2>&1
status=$?
cat "$tmp/appstream.log"
[ $status = 0 ] || fail "appstreamcli rejects $META"
! grep -Eq '^[EWI]: ' "$tmp/appstream.log" || fail "appstreamcli has errors, warnings or notes for $META"
grep -q '<content_rating type="oars-1\.1"' "$META" || fail "the metainfo has no OARS 1.1 content rating"
desktop-file-validate "$DESKTOP" || fail "desktop-file-validate rejects $DESKTOP"

# The first <release> is the newest.
release=$(grep -o '<release [^>]*version="[^"]*"' "$META" | head -1 | sed 's/.*version="\([^"]*\)"/\1/')
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD/CPackConfig.cmake")
[ -n "$version" ] || fail "no package version in $BUILD/CPackConfig.cmake"
[ "$release" = "$version" ] || fail "newest release in the metainfo is '$release', the build is '$version'"
newest=$(dpkg-parsechangelog -l "$SRC/CHANGELOG" -S Version) || fail "dpkg-parsechangelog cannot read CHANGELOG"
[ "$newest" = "$version" ] || fail "newest CHANGELOG entry is '$newest', the build is '$version'"
released=$(grep -o '<release [^>]*date="[^"]*"' "$META" | head -1 | sed 's/.*date="\([^"]*\)"/\1/')
changed=$(date -u -d "@$(dpkg-parsechangelog -l "$SRC/CHANGELOG" -S Timestamp)" +%Y-%m-%d)
[ "$released" = "$changed" ] || fail "newest release in the metainfo is dated $released, in CHANGELOG $changed"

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
# The licence: MIT, named by the LICENSE file, the metainfo and the README.
head -1 "$SRC/LICENSE" | grep -qx 'MIT License' || fail "LICENSE is not the MIT licence"
grep -qx 'Copyright (c) 20[0-9][0-9] The wumble developers' "$SRC/LICENSE" || fail "LICENSE has no copyright line"
grep -q '<project_license>MIT</project_license>' "$META" || fail "the metainfo does not name the MIT licence"
sed -n '/^## Licence/,/^## /p' "$SRC/README.md" | grep -q 'MIT' || fail "README has no Licence section naming MIT"

# The copyright file. The embedded assets are those of the build's resource
# list; the licence texts are compared with LICENSE and with the copyright
# files of the Debian packages the assets are copied from.
/usr/bin/python3 - "$SRC/packaging/copyright" "$SRC/LICENSE" "$BUILD/assets/assets.qrc" <<'PY' || fail "packaging/copyright"
import re
import sys
from debian.copyright import Copyright

path, license_path, qrc_path = sys.argv[1:]
problems = []
with open(path, encoding="utf-8") as f:
    if f.readline().rstrip("\n") != "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/":
        problems.append("the first line does not name copyright-format 1.0")
    f.seek(0)
    c = Copyright(f, strict=True)

texts = {p.license.synopsis: p.license.text for p in c.all_license_paragraphs()}
for p in c.all_files_paragraphs():
    name = p.license.synopsis
    if not p.copyright:
        problems.append(f"Files: {' '.join(p.files)} has no Copyright")
    if not p.license.text and not texts.get(name):
        problems.append(f"the licence {name} of {' '.join(p.files)} has no text")

def licence_of(file_name):
    p = c.find_files_paragraph(file_name)
    return p.license.synopsis if p else None

if licence_of("src/main.cpp") != "Expat":
    problems.append("the project's own files are not under Expat (MIT)")
with open(license_path, encoding="utf-8") as f:
    mit = f.read()
permission = mit[mit.index("Permission is hereby granted"):].strip()
if texts.get("Expat", "").strip() != permission:
    problems.append("the Expat text is not the one in LICENSE")

def debian_text(package, name):
    with open(f"/usr/share/doc/{package}/copyright", encoding="utf-8") as f:
        theirs = Copyright(f, strict=False)
    for p in [*theirs.all_license_paragraphs(), *theirs.all_files_paragraphs()]:
        if p.license.synopsis == name and p.license.text:
            return p.license.text
    raise SystemExit(f"no {name} text in the copyright file of {package}")

wanted = {
    "DejaVuSansMono.ttf": ("Bitstream-Vera", "fonts-dejavu-core", "bitstream-vera"),
    "DejaVuSansMono-Bold.ttf": ("Bitstream-Vera", "fonts-dejavu-core", "bitstream-vera"),
    "roots.pem": ("MPL-2.0", "ca-certificates", "MPL-2.0"),
}
with open(qrc_path, encoding="utf-8") as f:
    embedded = re.findall(r">([^<>]+)</file>", f.read())
if not embedded:
    problems.append(f"no files in {qrc_path}")
for asset in embedded:
    if asset not in wanted:
        problems.append(f"the executable embeds {asset}, which the copyright check does not know")
        continue
    ours, package, theirs = wanted[asset]
    if licence_of(f"assets/{asset}") != ours:
        problems.append(f"assets/{asset} is not under {ours}")
    elif texts.get(ours, "").strip() != debian_text(package, theirs).strip():
        problems.append(f"the {ours} text differs from the one in {package}")

for p in problems:
    print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
echo "metadata test passed"
