// SPDX-License-Identifier: MIT
#pragma once
// Helpers for checking pixels of a rendered surface.

#include "view/stage/Color.h"
#include "view/stage/Surface.h"

#include <QColor>
#include <QString>

namespace wumble::test {

inline QString hex(const QColor& c)
{
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return c.name(QColor::HexArgb);
}

// The colour of an opaque fill as "#rrggbb".
inline QString hex(Color c)
{
    return QColor(c.r, c.g, c.b).name(QColor::HexRgb);
}

inline QString pixelHex(const Surface& s, int x, int y)
{
    return hex(s.pixelColor(x, y));
}

// The colour of scene cell (cx, cy): its top-left surface pixel.
inline QString cellHex(const Surface& s, int cx, int cy)
{
    return pixelHex(s, cx * 2, cy * 2);
}

}  // namespace wumble::test
