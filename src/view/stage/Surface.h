// SPDX-License-Identifier: MIT
#pragma once
// The 320 by 240 drawing surface of the pet view, painted at once. Rectangle
// fills blend source-over onto a premultiplied raster, clipped to the
// surface; fills at fractional positions cover their edge pixels in
// proportion to the area they cover. A global alpha multiplies every fill.

#include "view/stage/Canvas.h"

#include <QImage>

namespace wumble {

class Surface final : public Canvas {
public:
    Surface();

    const QImage& image() const { return img_; }

    // One fill or text run, only inside `clip` (and, as always, inside its
    // bounds): each pixel comes out as painting it whole would leave it.
    void rasterize(const PaintOp& op, const QRect& clip)
    {
        // Most paint misses a small clip: told apart here, inline.
        const QRect& b = op.bounds;
        if (b.left() <= clip.right() && clip.left() <= b.right() && b.top() <= clip.bottom() && clip.top() <= b.bottom())
            paintIn(op, clip);
    }
    // Back to transparent inside r.
    void clear(const QRect& r);

    // Unpremultiplied colour of one pixel, for tests and checks.
    QColor pixelColor(int x, int y) const { return img_.pixelColor(x, y); }

    // The same pixels as image(), seen as an opaque image: once every pixel
    // is opaque (after a scene), Qt blits it to an opaque window without
    // converting or blending it.
    QImage opaqueImage() const;

protected:
    void paint(PaintOp op) override { rasterize(op, img_.rect()); }

private:
    // rasterize() for paint that reaches the clip.
    void paintIn(const PaintOp& op, const QRect& clip);
    void fillWhole(const QRect& r, Color c, double alpha);
    void fillCoverage(const PaintOp& op, const QRect& r);
    void drawTextRun(const PaintOp& op, const QRect& r);

    QImage img_;
};

}  // namespace wumble
