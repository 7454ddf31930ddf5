#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A real X window (Qt's xcb platform, under Xvfb and openbox) at 125 % and
# 150 %: after a line is said, the scene and the weather change under its
# bubble, rain falls under it, the bubble hides and ticks and display frames
# follow, the window shows exactly what a full repaint of it shows, device
# pixel for device pixel, read back from the X server. The scenario is the
# redraw invariant test's bubbleAndSceneChangeUnderIt; both pictures of
# every step are kept under <build>/pictures/realwindow/, whether it passes
# or fails.
#
# openbox places, maps and frames the window before it is first exposed;
# the test starts from that first exposure and the window stays where it
# is, unobscured (the pointer is kept away from it), so the window manager
# takes no part in the steps themselves.
set -u
source "$(dirname "$0")/lib.sh"
e2e_enter "$@"
BIN=${WUMBLE_BINARY_DIR:?}
TST="$BIN/tests/tst_redrawinvariant"
[ -x "$TST" ] || fail "$TST is not built"
rm -rf "$BIN/pictures/realwindow"

for scale in 1.25 1.5; do
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale "$TST" bubbleAndSceneChangeUnderIt ||
    fail "at scale $scale the window is not what a full repaint shows (pictures in $BIN/pictures/realwindow/)"
done
echo "PASS: pictures in $BIN/pictures/realwindow/"
