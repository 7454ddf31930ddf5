// SPDX-License-Identifier: MIT
#pragma once
// Where the window is, for the carry sampler: a position in logical pixels
// that follows the window's real motion and never jumps where two monitors of
// different scale meet. On X11 it is read from the X server, in device pixels
// (Qt's own position may be stale while a window manager moves the window),
// and each step of the window is converted with the scale of the screen it is
// on; Qt's logical coordinates would jump at the boundary (device 1500,300 is
// logical 1390,150 on a 200 % monitor whose left edge is at 1280) and the cat
// would swing as if thrown.

#include <QPoint>
#include <QPointF>

#include <optional>

class QWidget;

namespace wumble {

// The window's travel, summed up in logical pixels from its device positions.
class WindowTrack {
public:
    // `device`: the window's top-left corner in device pixels; `scale`: the
    // device pixels per logical pixel of the screen it is on. Returns the
    // position in logical pixels: the last one plus this step at `scale`.
    QPointF advance(QPointF device, double scale);

private:
    std::optional<QPointF> lastDevice_;
    QPointF logical_;
};

// The device pixels per logical pixel of the screen whose device area holds
// `devicePoint` (the screen Qt gives a window whose centre is there), or of
// the primary screen when none does.
double scaleAt(QPoint devicePoint);

// The window's position for the carry sampler: from the X server through
// `track` on X11, Qt's position elsewhere (one screen, or none known).
std::optional<QPointF> windowPlace(QWidget* window, WindowTrack& track);

}  // namespace wumble
