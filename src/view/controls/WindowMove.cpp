// SPDX-License-Identifier: MIT
#include "view/controls/WindowMove.h"

#include "view/controls/X11Window.h"

#include <QWidget>

namespace wumble {

// Drags a window by hand: start() fixes the corner, the pointer and the coordinate system for the
// whole drag, and follow() works from those, so device pixels and Qt's coordinates are never
// mixed.
void HandMove::start(QWidget* window, QPointF global)
{
    window_ = window;
    const auto g = x11Geometry(window->windowHandle());
    const auto p = x11Pointer(window->windowHandle());
    device_ = g && p;
    if (device_) {
        start_ = g->origin;
        press_ = QPointF(p->root);
    } else {
        start_ = window->pos();
        press_ = global;
    }
}

void HandMove::follow(QPointF global)
{
    if (!window_)
        return;
    if (!device_) {
        window_->move(start_ + (global - press_).toPoint());
        return;
    }
    // A failed query skips this step only; the next one catches up, as travel counts from the
    // press.
    if (const auto p = x11Pointer(window_->windowHandle()))
        x11MoveTo(window_->windowHandle(), start_ + (QPointF(p->root) - press_).toPoint());
}

}  // namespace wumble
