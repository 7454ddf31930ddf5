// SPDX-License-Identifier: MIT
#pragma once
// The window's three grids: surface pixels, the window's own (logical)
// pixels and device pixels. The window shows the surface stretched over its
// client area, nearest neighbour; at a fractional device pixel ratio a
// surface or logical pixel covers a fractional number of device pixels, and
// a device pixel may show parts of two. Areas are moved between the grids
// here, rounded so that what must be repainted always is: areas to repaint
// outward, areas left to an opaque overlay inward.

#include <QRect>
#include <QSize>

namespace wumble {

class DevicePixels {
public:
    // A client area of `logical` pixels showing a surface of `surface`
    // pixels, at device pixel ratio `dpr`.
    DevicePixels(QSize surface, QSize logical, double dpr);

    // The logical rectangle whose repaint covers every device pixel that
    // can show a pixel of `changed` (surface pixels).
    QRect repaintFor(const QRect& changed) const;

    // The logical rectangle of the device pixels wholly inside `area`
    // (logical): what an overlay that paints `area` opaquely paints
    // opaquely in every device pixel. Empty when nothing is.
    QRect wholeDevicePixelsIn(const QRect& area) const;

private:
    QSize surface_;
    QSize logical_;
    double dpr_;
};

}  // namespace wumble
