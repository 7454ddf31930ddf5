// SPDX-License-Identifier: MIT
#include "view/stage/Surface.h"

#include "view/stage/QtColor.h"
#include "view/stage/Round.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace wumble {

namespace {

// Nearest 8-bit level of v, halves upward. The blends below are computed in
// doubles from decimal alphas, so a true half (0.3 * 253 + 0.7 * 68 = 123.5)
// can land a hair below it; the small slack keeps it a half.
inline int level(double v) { return int(roundHalfUp(v + 1e-9)); }

inline QRgb blend(QRgb dst, Color c, double a)
{
    // Source-over of colour c at alpha a (0..1) onto a premultiplied pixel:
    // each channel is c * a + d * (1 - a), rounded once. Over an opaque pixel
    // this is the exact blend of the straight colours.
    const double inv = 1.0 - a;
    return qRgba(level(c.r * a + qRed(dst) * inv), level(c.g * a + qGreen(dst) * inv),
                 level(c.b * a + qBlue(dst) * inv), level(255 * a + qAlpha(dst) * inv));
}

inline bool whole(double v) { return v == std::floor(v); }

}  // namespace

Surface::Surface()
    : img_(W, H, QImage::Format_ARGB32_Premultiplied)
{
    img_.fill(Qt::transparent);
}

void Surface::paintIn(const PaintOp& op, const QRect& clip)
{
    const QRect r = op.bounds & clip;
    if (r.isEmpty())
        return;
    if (op.text)
        drawTextRun(op, r);
    else if (whole(op.x) && whole(op.y) && whole(op.w) && whole(op.h))
        fillWhole(r, op.color, op.alpha);
    else
        fillCoverage(op, r);
}

void Surface::clear(const QRect& r)
{
    const QRect in = r & img_.rect();
    for (int y = in.top(); y <= in.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img_.scanLine(y));
        std::fill(row + in.left(), row + in.right() + 1, QRgb(0));
    }
}

QImage Surface::opaqueImage() const
{
    return QImage(img_.constBits(), W, H, img_.bytesPerLine(), QImage::Format_RGB32);
}

void Surface::fillWhole(const QRect& r, Color c, double alpha)
{
    uchar* bits = img_.bits();
    const qsizetype stride = img_.bytesPerLine();
    const int x0 = r.left(), x1 = r.right() + 1;
    if (alpha >= 1.0) {
        const QRgb px = qRgba(c.r, c.g, c.b, 255);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
            std::fill(row + x0, row + x1, px);
        }
        return;
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
        for (int x = x0; x < x1; ++x)
            row[x] = blend(row[x], c, alpha);
    }
}

void Surface::fillCoverage(const PaintOp& op, const QRect& r)
{
    // Each pixel's share of the rectangle, from the rectangle alone: the
    // same whichever part of it is painted.
    const double xe = op.x + op.w, ye = op.y + op.h;
    uchar* bits = img_.bits();
    const qsizetype stride = img_.bytesPerLine();
    for (int py = r.top(); py <= r.bottom(); ++py) {
        const double cy = std::min<double>(py + 1, ye) - std::max<double>(py, op.y);
        if (cy <= 0)
            continue;
        auto* row = reinterpret_cast<QRgb*>(bits + py * stride);
        for (int px = r.left(); px <= r.right(); ++px) {
            const double cx = std::min<double>(px + 1, xe) - std::max<double>(px, op.x);
            if (cx <= 0)
                continue;
            const double a = op.alpha * cx * cy;
            if (a >= 1.0) {
                row[px] = qRgba(op.color.r, op.color.g, op.color.b, 255);
                continue;
            }
            row[px] = blend(row[px], op.color, a);
        }
    }
}

void Surface::drawTextRun(const PaintOp& op, const QRect& r)
{
    QPainter p(&img_);
    p.setClipRect(r);
    p.setFont(op.text->font);
    p.setOpacity(op.alpha);
    p.setPen(toQColor(op.color));
    p.drawText(QPointF(op.x, op.y), op.text->text);
}

}  // namespace wumble
