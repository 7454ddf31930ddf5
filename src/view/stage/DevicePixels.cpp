// SPDX-License-Identifier: MIT
#include "view/stage/DevicePixels.h"

#include <algorithm>
#include <cmath>

namespace wumble {

namespace {

// Products of small whole numbers and ratios like 1.25 come out exact, but a
// ratio like 1.1 does not: a hair of slack keeps a whole result whole.
constexpr double SLACK = 1e-9;
int down(double v) { return int(std::floor(v + SLACK)); }
int up(double v) { return int(std::ceil(v - SLACK)); }

// One axis: a span [a, b) of one grid in another, `times` as fine over
// `per`: every pixel it reaches into (outward), or every pixel wholly inside
// it (inward).
void outward(int a, int b, double times, double per, int& a2, int& b2)
{
    a2 = down(a * times / per);
    b2 = up(b * times / per);
}
void inward(int a, int b, double times, double per, int& a2, int& b2)
{
    a2 = up(a * times / per);
    b2 = down(b * times / per);
}

}  // namespace

DevicePixels::DevicePixels(QSize surface, QSize logical, double dpr)
    : surface_(surface)
    , logical_(logical)
    , dpr_(dpr)
{
}

QRect DevicePixels::repaintFor(const QRect& changed) const
{
    if (changed.isEmpty() || surface_.isEmpty() || logical_.isEmpty())
        return {};
    // Device pixel d spans [d, d + 1) / scale of the surface: it can show a
    // surface pixel of [x0, x1) when it reaches into that span.
    int dx0, dx1, dy0, dy1;
    outward(changed.left(), changed.right() + 1, logical_.width() * dpr_, surface_.width(), dx0, dx1);
    outward(changed.top(), changed.bottom() + 1, logical_.height() * dpr_, surface_.height(), dy0, dy1);
    // Then every logical pixel that holds part of one of them.
    int lx0, lx1, ly0, ly1;
    outward(dx0, dx1, 1, dpr_, lx0, lx1);
    outward(dy0, dy1, 1, dpr_, ly0, ly1);
    return QRect(QPoint(lx0, ly0), QPoint(lx1 - 1, ly1 - 1)) & QRect(QPoint(0, 0), logical_);
}

QRect DevicePixels::wholeDevicePixelsIn(const QRect& area) const
{
    if (area.isEmpty())
        return {};
    int dx0, dx1, dy0, dy1;
    inward(area.left(), area.right() + 1, dpr_, 1, dx0, dx1);
    inward(area.top(), area.bottom() + 1, dpr_, 1, dy0, dy1);
    int lx0, lx1, ly0, ly1;
    inward(dx0, dx1, 1, dpr_, lx0, lx1);
    inward(dy0, dy1, 1, dpr_, ly0, ly1);
    if (lx0 >= lx1 || ly0 >= ly1)
        return {};
    return QRect(QPoint(lx0, ly0), QPoint(lx1 - 1, ly1 - 1));
}

}  // namespace wumble
