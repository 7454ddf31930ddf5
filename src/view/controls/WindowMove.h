// SPDX-License-Identifier: MIT
#pragma once
// How a drag on the strip moves the window on this platform. The system's
// own move (QWindow::startSystemMove) is preferred: it follows the window
// manager's rules (edges, snapping). But the carry physics reads the window's
// position every 40 ms while it moves, and not every window manager reports
// the position during a system move: openbox reports it only once, at the
// release, and with no window manager (or offscreen) there is no system move
// at all. There the view moves the window itself, from the pointer's global
// movement.

#include <QString>

class QWindow;

namespace wumble {

enum class MoveMode {
    System,  // the window manager moves the window and reports where it is
    Manual,  // the view moves the window on every pointer move
};

// The mode for a platform plugin name and, on X11, the window manager's
// name (_NET_WM_NAME of its _NET_SUPPORTING_WM_CHECK window; empty when none).
MoveMode moveModeFor(const QString& platformName, const QString& windowManager);

// The mode for this process, asked once (of the window manager that manages
// `window`) and kept.
MoveMode moveModeFor(QWindow* window);

// The name the X11 window manager gives itself, or an empty text when there
// is none or the platform is not X11.
QString x11WindowManagerName(QWindow* window);

}  // namespace wumble
