// SPDX-License-Identifier: MIT
#include "view/controls/WindowPlace.h"

#include "view/controls/X11Window.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace wumble {

// Turns a window's device position into a smooth logical one: windowPlace() reads the corner,
// scaleAt() picks the scale at the window's centre, and advance() sums the steps. Only the first
// call divides a whole position; going from 100 at scale 1 to 110 at scale 2 gives 105, not 55.
QPointF WindowTrack::advance(QPointF device, double scale)
{
    if (!lastDevice_)
        logical_ = device / scale;
    else
        logical_ += (device - *lastDevice_) / scale;
    lastDevice_ = device;
    return logical_;
}

double scaleAt(QPoint devicePoint)
{
    for (QScreen* s : QGuiApplication::screens()) {
        // Qt keeps a screen's top-left corner in device pixels and scales
        // only its size.
        const QRect g = s->geometry();
        // A 1280x720 screen at ratio 2 with its corner at 1280,0 covers device x 1280 to 3839.
        const QRect device(g.topLeft(), (QSizeF(g.size()) * s->devicePixelRatio()).toSize());
        if (device.contains(devicePoint))
            return s->devicePixelRatio();
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : 1.0;
}

std::optional<QPointF> windowPlace(QWidget* window, WindowTrack& track)
{
    if (const auto g = x11Geometry(window->windowHandle()))
        return track.advance(QPointF(g->origin), scaleAt(QRect(g->origin, g->size).center()));
    return QPointF(window->pos());
}

}  // namespace wumble
