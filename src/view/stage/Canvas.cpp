// SPDX-License-Identifier: MIT
#include "view/stage/Canvas.h"

#include "view/stage/Ink.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace wumble {

namespace {

// The whole surface pixels from floor(from) up to ceil(to), kept on the
// surface. Compared before converting, so any double is safe (NaN gives
// none); above 0 truncation is the floor.
int floorOn(double v, int size)
{
    // On a width of 320, 12.7 gives 12, -3 gives 0 and 400 gives 320.
    return !(v > 0) ? 0 : v >= size ? size : int(v);
}
int ceilOn(double v, int size)
{
    if (!(v > 0))
        return 0;
    if (v >= size)
        return size;
    // Truncation drops the fraction: 12.2 becomes 12 and is raised to 13, while 12.0 stays 12.
    const int i = int(v);
    return i < v ? i + 1 : i;
}

}  // namespace

void Canvas::fillRect(double x, double y, double w, double h, Color c)
{
    const double alpha = c.a * globalAlpha_;
    // Negated as a whole so that a NaN size or alpha also returns here.
    if (!(w > 0 && h > 0 && alpha > 0))
        return;
    const int x0 = floorOn(x, W), x1 = ceilOn(x + w, W);
    const int y0 = floorOn(y, H), y1 = ceilOn(y + h, H);
    if (x0 >= x1 || y0 >= y1)
        return;
    // The op keeps the exact rectangle, while its bounds are whole pixels: x = 10.5 with w = 2
    // covers columns 10 to 12.
    paint(PaintOp{x, y, w, h, c, alpha, std::nullopt, QRect(x0, y0, x1 - x0, y1 - y0)});
}

void Canvas::drawText(double x, double baselineY, const QString& text, Color c)
{
    if (text.isEmpty() || !(globalAlpha_ > 0))
        return;
    // The ink box is measured from a baseline point at the origin, so it is moved to the real one,
    // then rounded outward and clipped to the surface.
    const QRect bounds = extent(text).ink.translated(x, baselineY).toAlignedRect() & QRect(0, 0, W, H);
    if (bounds.isEmpty())
        return;
    paint(PaintOp{x, baselineY, 0, 0, c, globalAlpha_, PaintOp::Text{text, font_}, bounds});
}

double Canvas::measureText(const QString& text) const
{
    return extent(text).advance;
}

const Canvas::Extent& Canvas::extent(const QString& text) const
{
    // setFont leaves the stored extent alone, so the font is compared as well as the text.
    if (!measured_ || text != measuredText_ || font_ != measuredFont_) {
        const QFontMetricsF fm(font_);
        const double advance = fm.horizontalAdvance(text);
        const QRectF box(0, -fm.ascent(), advance, fm.height());
        const QRectF ink = (fm.boundingRect(text) | box).adjusted(-INK_MARGIN, -INK_MARGIN, INK_MARGIN, INK_MARGIN);
        measuredFont_ = font_;
        measuredText_ = text;
        measured_ = Extent{advance, ink};
    }
    // The reference points into the one stored extent, which the next different text or font
    // overwrites.
    return *measured_;
}

}  // namespace wumble
