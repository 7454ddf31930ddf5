// SPDX-License-Identifier: MIT
#pragma once
// The 320 by 240 drawing surface of the pet view. Rectangle fills blend
// source-over onto a premultiplied raster, clipped to the surface; fills at
// fractional positions cover their edge pixels in proportion to the area they
// cover. A global alpha multiplies every fill.

#include "view/stage/Color.h"

#include <QFont>
#include <QImage>
#include <QString>

namespace wumble {

class Surface {
public:
    static constexpr int W = 320;
    static constexpr int H = 240;

    Surface();

    const QImage& image() const { return img_; }

    void setGlobalAlpha(double a) { globalAlpha_ = a; }
    double globalAlpha() const { return globalAlpha_; }

    // Fill the rectangle (x, y, w, h), in surface pixels.
    void fillRect(double x, double y, double w, double h, Color c);

    // Text in the current font: advance width, and drawing from a point on
    // the baseline.
    void setFont(const QFont& f) { font_ = f; }
    const QFont& font() const { return font_; }
    double measureText(const QString& text) const;
    void drawText(double x, double baselineY, const QString& text, Color c);

    // Every pixel and nothing else of `from` (the font and global alpha
    // stay), copied into this surface's own pixels.
    void copyPixels(const Surface& from);

    // Unpremultiplied colour of one pixel, for tests and checks.
    QColor pixelColor(int x, int y) const { return img_.pixelColor(x, y); }

    // The same pixels as image(), seen as an opaque image: once every pixel
    // is opaque (after a scene), Qt blits it to an opaque window without
    // converting or blending it.
    QImage opaqueImage() const;

private:
    void fillWhole(int x0, int y0, int x1, int y1, Color c, double alpha);
    void fillCoverage(double x, double y, double w, double h, Color c, double alpha);

    QImage img_;
    double globalAlpha_ = 1.0;
    QFont font_;
    // The last width measured: the nameplate asks for the same one at
    // every redraw, and shaping it again costs more than the whole fill.
    mutable QFont measuredFont_;
    mutable QString measuredText_;
    mutable double measuredWidth_ = -1;
};

}  // namespace wumble
