// SPDX-License-Identifier: MIT
#include "view/stage/Changes.h"

#include <algorithm>

namespace wumble {

namespace {
// Changed rows this close to the rectangle above join it: a rectangle of a
// few unchanged rows costs less to repaint than another rectangle.
constexpr int NEAR_ROWS = 8;
// More rectangles than this become the one that bounds them all.
constexpr std::size_t MOST = 8;
}  // namespace

void Changes::add(int y, int x0, int x1)
{
    Row& r = rows_[std::size_t(y)];
    r.x0 = std::min(r.x0, x0);
    r.x1 = std::max(r.x1, x1);
}

std::vector<QRect> Changes::rects() const
{
    std::vector<QRect> out;
    QRect run;
    for (int y = 0; y < ROWS; ++y) {
        const Row& r = rows_[std::size_t(y)];
        if (r.x1 < r.x0)
            continue;
        if (!run.isEmpty() && y - run.bottom() > NEAR_ROWS) {
            out.push_back(run);
            run = QRect();
        }
        run |= QRect(r.x0, y, r.x1 - r.x0 + 1, 1);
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
