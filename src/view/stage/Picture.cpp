// SPDX-License-Identifier: MIT
#include "view/stage/Picture.h"

#include <algorithm>
#include <array>

namespace wumble {

std::vector<QRect> Picture::finish()
{
    // The rows of the unpaired paint's bounds, grouped into a few
    // rectangles that hold them all.
    Changes stale;
    forUnpaired([&stale](const PaintOp& op) {
        for (int y = op.bounds.top(); y <= op.bounds.bottom(); ++y)
            stale.add(y, op.bounds.left(), op.bounds.right());
    });
    // Each is repainted whole, from transparent, with all of this redraw's
    // paint, a band of rows at a time.
    Changes changes;
    for (const QRect& area : stale.rects()) {
        for (int top = area.top(); top <= area.bottom(); top += BAND)
            repaint(QRect(area.left(), top, area.width(), std::min(BAND, area.bottom() + 1 - top)), changes);
    }
    std::swap(ops_, lastOps_);
    ops_.clear();
    return changes.rects();
}

void Picture::repaint(const QRect& r, Changes& changes)
{
    // The pixels as they were, kept on the stack: a buffer as large as the
    // surface would stay in the heap for good after the first redraw.
    std::array<QRgb, std::size_t(W * BAND)> was;
    const QImage& img = surface_.image();
    for (int y = 0; y < r.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(r.top() + y)) + r.left();
        std::copy(row, row + r.width(), was.begin() + y * r.width());
    }
    surface_.clear(r);
    for (const PaintOp& op : ops_)
        surface_.rasterize(op, r);
    // Of what was repainted, only the pixels that came out different.
    for (int y = 0; y < r.height(); ++y) {
        const auto* now = reinterpret_cast<const QRgb*>(img.constScanLine(r.top() + y)) + r.left();
        const QRgb* before = was.data() + y * r.width();
        int x0 = 0, x1 = r.width() - 1;
        while (x0 <= x1 && now[x0] == before[x0])
            ++x0;
        while (x1 > x0 && now[x1] == before[x1])
            --x1;
        if (x0 <= x1)
            changes.add(r.top() + y, r.left() + x0, r.left() + x1);
    }
}

template <typename F>
void Picture::forUnpaired(F stale)
{
    // The two lists are paired place by place, counted from the start up to
    // a split and from the end after it; whatever one list has more of lies
    // at the split, unpaired. Most redraws change a few fills in place, and
    // add or drop a few in one place (the cat in another pose): the split is
    // put where the most pairs are equal. Pairs that are not equal stay
    // unpaired, so every pair holds equal paint, in the order of both lists.
    const std::size_t n = ops_.size(), m = lastOps_.size(), both = std::min(n, m);
    sameFromStart_.resize(both);
    for (std::size_t i = 0; i < both; ++i)
        sameFromStart_[i] = ops_[i] == lastOps_[i];
    // The split: the first `split` places are counted from the start, the
    // last both - split from the end.
    std::size_t split = both;
    if (n != m) {
        sameFromEnd_.resize(both);
        for (std::size_t i = 0; i < both; ++i)
            sameFromEnd_[i] = ops_[n - 1 - i] == lastOps_[m - 1 - i];
        std::ptrdiff_t pairs = std::count(sameFromEnd_.begin(), sameFromEnd_.end(), char(1)), best = -1;
        for (std::size_t k = 0;; ++k) {
            if (pairs > best) {
                best = pairs;
                split = k;
            }
            if (k == both)
                break;
            pairs += sameFromStart_[k] - sameFromEnd_[both - 1 - k];
        }
    }
    for (std::size_t i = 0; i < split; ++i) {
        if (!sameFromStart_[i]) {
            stale(ops_[i]);
            stale(lastOps_[i]);
        }
    }
    for (std::size_t i = 0; i < both - split; ++i) {
        if (!sameFromEnd_[i]) {
            stale(ops_[n - 1 - i]);
            stale(lastOps_[m - 1 - i]);
        }
    }
    // What one list has more of, at the split.
    for (std::size_t i = split; i < split + (n - both); ++i)
        stale(ops_[i]);
    for (std::size_t i = split; i < split + (m - both); ++i)
        stale(lastOps_[i]);
}

}  // namespace wumble
