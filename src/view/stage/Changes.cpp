// SPDX-License-Identifier: MIT
#include "view/stage/Changes.h"

#include <algorithm>
#include <cstring>

namespace wumble {

namespace {
// Changed rows this close to the rectangle above join it: a rectangle of a
// few unchanged rows costs less to repaint than another rectangle.
constexpr int NEAR_ROWS = 8;
// More rectangles than this become the one that bounds them all.
constexpr std::size_t MOST = 8;
}  // namespace

std::vector<QRect> takeChanges(const QImage& drawn, QImage& shown)
{
    Q_ASSERT(drawn.size() == shown.size() && drawn.depth() == 32 && shown.depth() == 32);
    std::vector<QRect> out;
    const int w = drawn.width();
    const std::size_t rowBytes = std::size_t(w) * sizeof(QRgb);
    QRect run;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        const auto* was = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        if (std::memcmp(from, was, rowBytes) == 0)
            continue;
        auto* to = reinterpret_cast<QRgb*>(shown.scanLine(y));
        int x0 = 0;
        while (from[x0] == to[x0])
            ++x0;
        int x1 = w - 1;
        while (from[x1] == to[x1])
            --x1;
        std::memcpy(to + x0, from + x0, std::size_t(x1 - x0 + 1) * sizeof(QRgb));
        const QRect row(x0, y, x1 - x0 + 1, 1);
        if (!run.isEmpty() && y - run.bottom() > NEAR_ROWS) {
            out.push_back(run);
            run = QRect();
        }
        run |= row;
    }
    if (!run.isEmpty())
        out.push_back(run);
    if (out.size() > MOST) {
        QRect all;
        for (const QRect& r : out)
            all |= r;
        out.assign(1, all);
    }
    return out;
}

}  // namespace wumble
