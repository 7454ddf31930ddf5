// SPDX-License-Identifier: MIT
#pragma once
// A fill colour as Qt's colour, for widgets and QPainter.

#include "view/stage/Color.h"

#include <QColor>

#include <cmath>

namespace wumble {

inline QColor toQColor(Color c)
{
    return QColor(c.r, c.g, c.b, int(std::lround(c.a * 255)));
}

}  // namespace wumble
