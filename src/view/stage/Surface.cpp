// SPDX-License-Identifier: MIT
#include "view/stage/Surface.h"

#include "view/stage/QtColor.h"
#include "view/stage/Round.h"

#include <QPainter>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstring>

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

void Surface::fillRect(double x, double y, double w, double h, Color c)
{
    const double alpha = c.a * globalAlpha_;
    if (w <= 0 || h <= 0 || alpha <= 0)
        return;
    if (whole(x) && whole(y) && whole(w) && whole(h)) {
        const int x0 = std::max(0, int(x));
        const int y0 = std::max(0, int(y));
        const int x1 = int(std::min<double>(W, x + w));
        const int y1 = int(std::min<double>(H, y + h));
        if (x0 < x1 && y0 < y1)
            fillWhole(x0, y0, x1, y1, c, alpha);
        return;
    }
    fillCoverage(x, y, w, h, c, alpha);
}

void Surface::copyPixels(const Surface& from)
{
    // Into the pixels this surface already has: no new image to allocate.
    std::memcpy(img_.bits(), from.img_.constBits(), std::size_t(img_.sizeInBytes()));
}

QImage Surface::opaqueImage() const
{
    return QImage(img_.constBits(), W, H, img_.bytesPerLine(), QImage::Format_RGB32);
}

void Surface::fillWhole(int x0, int y0, int x1, int y1, Color c, double alpha)
{
    uchar* bits = img_.bits();
    const qsizetype stride = img_.bytesPerLine();
    if (alpha >= 1.0) {
        const QRgb px = qRgba(c.r, c.g, c.b, 255);
        for (int y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
            std::fill(row + x0, row + x1, px);
        }
        return;
    }
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
        for (int x = x0; x < x1; ++x)
            row[x] = blend(row[x], c, alpha);
    }
}

void Surface::fillCoverage(double x, double y, double w, double h, Color c, double alpha)
{
    const double xe = x + w, ye = y + h;
    const int px0 = std::max(0, int(std::floor(x)));
    const int py0 = std::max(0, int(std::floor(y)));
    const int px1 = std::min(W, int(std::ceil(xe)));
    const int py1 = std::min(H, int(std::ceil(ye)));
    if (px0 >= px1 || py0 >= py1)
        return;
    uchar* bits = img_.bits();
    const qsizetype stride = img_.bytesPerLine();
    for (int py = py0; py < py1; ++py) {
        const double cy = std::min<double>(py + 1, ye) - std::max<double>(py, y);
        if (cy <= 0)
            continue;
        auto* row = reinterpret_cast<QRgb*>(bits + py * stride);
        for (int px = px0; px < px1; ++px) {
            const double cx = std::min<double>(px + 1, xe) - std::max<double>(px, x);
            if (cx <= 0)
                continue;
            const double a = alpha * cx * cy;
            if (a >= 1.0) {
                row[px] = qRgba(c.r, c.g, c.b, 255);
                continue;
            }
            row[px] = blend(row[px], c, a);
        }
    }
}

double Surface::measureText(const QString& text) const
{
    if (measuredWidth_ < 0 || text != measuredText_ || font_ != measuredFont_) {
        const QFontMetricsF fm(font_);
        measuredFont_ = font_;
        measuredText_ = text;
        measuredWidth_ = fm.horizontalAdvance(text);
    }
    return measuredWidth_;
}

void Surface::drawText(double x, double baselineY, const QString& text, Color c)
{
    QPainter p(&img_);
    p.setFont(font_);
    p.setOpacity(globalAlpha_);
    p.setPen(toQColor(c));
    p.drawText(QPointF(x, baselineY), text);
}

}  // namespace wumble
