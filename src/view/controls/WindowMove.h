// SPDX-License-Identifier: MIT
#pragma once
// How a drag on the strip moves the window. The window system's own move
// (QWindow::startSystemMove) comes first: Qt starts it on X11 only where the
// window manager lists _NET_WM_MOVERESIZE in _NET_SUPPORTED, and the window
// manager then keeps the window under the pointer by its own rules (edges,
// snapping, monitors). Where there is none (no window manager, one without
// that move, Qt's offscreen platform), the view moves the window itself, a
// HandMove. Whether the window really moved is not assumed either way: the
// carry sampler reads where the window is (WindowPlace.h), so a window
// manager that ignores a request leaves the cat at rest.

#include <QPoint>
#include <QPointF>

class QWidget;

namespace wumble {

// A move by hand: each pointer move places the window at its position at the
// press plus the pointer's travel since. On X11 both are taken in device
// pixels from the X server: Qt's logical coordinates jump where monitors of
// different scale meet, and a logical offset added to the start and placed
// with the other monitor's scale would leave the window behind the pointer
// or ahead of it. Elsewhere Qt's own coordinates serve (one scale).
class HandMove {
public:
    // Starts a move of `window` at the press, `global` in Qt's screen
    // coordinates.
    void start(QWidget* window, QPointF global);
    // Follows the pointer, now at `global`.
    void follow(QPointF global);
    void end() { window_ = nullptr; }
    bool active() const { return window_ != nullptr; }

private:
    QWidget* window_ = nullptr;
    bool device_ = false;   // in the X server's device pixels
    QPoint start_;          // window's top-left corner at the press
    QPointF press_;         // pointer at the press
};

}  // namespace wumble
