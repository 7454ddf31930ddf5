// SPDX-License-Identifier: MIT
#include "view/stage/Surface.h"

#include "view/stage/QtColor.h"
#include "view/stage/Round.h"

#include <QPainter>
#include <QFontMetricsF>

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

QImage Surface::opaqueImage() const
{
    return QImage(img_.constBits(), W, H, img_.bytesPerLine(), QImage::Format_RGB32);
}

void Surface::touch(const QRect& r)
{
    // Rectangles near one another are kept as one, so the list stays short
    // (the cat, its nameplate, a few hearts).
    constexpr int NEAR = 8;
    QRect grown = r;
    for (auto it = touched_.begin(); it != touched_.end();) {
        if (it->adjusted(-NEAR, -NEAR, NEAR, NEAR).intersects(grown)) {
            grown |= *it;
            it = touched_.erase(it);
            it = touched_.begin();  // the grown one may now reach others
        } else {
            ++it;
        }
    }
    touched_.push_back(grown);
}

void Surface::fillWhole(int x0, int y0, int x1, int y1, Color c, double alpha)
{
    touch(QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)));
    if (alpha >= 1.0) {
        const QRgb px = qRgba(c.r, c.g, c.b, 255);
        for (int y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<QRgb*>(img_.scanLine(y));
            std::fill(row + x0, row + x1, px);
        }
        return;
    }
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img_.scanLine(y));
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
    touch(QRect(QPoint(px0, py0), QPoint(px1 - 1, py1 - 1)));
    for (int py = py0; py < py1; ++py) {
        const double cy = std::min<double>(py + 1, ye) - std::max<double>(py, y);
        if (cy <= 0)
            continue;
        auto* row = reinterpret_cast<QRgb*>(img_.scanLine(py));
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
    return QFontMetricsF(font_).horizontalAdvance(text);
}

void Surface::drawText(double x, double baselineY, const QString& text, Color c)
{
    // Every pixel the glyphs may reach: their ink, with a margin for
    // antialiasing, clipped to the surface.
    const QRectF ink = QFontMetricsF(font_).boundingRect(text).translated(x, baselineY);
    const QRect box = ink.toAlignedRect().adjusted(-2, -2, 2, 2) & QRect(0, 0, W, H);
    if (!box.isEmpty())
        touch(box);
    QPainter p(&img_);
    p.setFont(font_);
    p.setOpacity(globalAlpha_);
    p.setPen(toQColor(c));
    p.drawText(QPointF(x, baselineY), text);
}

}  // namespace wumble
