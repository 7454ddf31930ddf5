// SPDX-License-Identifier: MIT
#include "view/stage/Picture.h"

#include "view/stage/Changes.h"

#include <algorithm>

namespace wumble {

std::vector<QRect> Picture::finish()
{
    sortIntoTiles();
    // Most of a redraw's paint is the last one's, in the same place in the
    // list: found once here, instead of in every tile the paint reaches.
    sameInPlace_.assign(ops_.size(), false);
    for (std::size_t i = 0; i < std::min(ops_.size(), lastOps_.size()); ++i)
        sameInPlace_[i] = ops_[i] == lastOps_[i];
    Changes changes;
    std::array<QRgb, std::size_t(TILE* TILE)> was;
    const QImage& img = surface_.image();
    for (std::size_t t = 0; t < COUNT; ++t) {
        if (sameAsLast(t))
            continue;
        const QRect r(int(t % COLUMNS) * TILE, int(t / COLUMNS) * TILE, TILE, TILE);
        for (int y = 0; y < TILE; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(r.top() + y)) + r.left();
            std::copy(row, row + TILE, was.begin() + y * TILE);
        }
        surface_.clear(r);
        for (std::uint32_t k = tiles_.start[t]; k < tiles_.start[t + 1]; ++k)
            surface_.rasterize(ops_[tiles_.ops[k]], r);
        // Of what was repainted, only the pixels that came out different.
        for (int y = 0; y < TILE; ++y) {
            const auto* now = reinterpret_cast<const QRgb*>(img.constScanLine(r.top() + y)) + r.left();
            const QRgb* before = was.data() + y * TILE;
            int x0 = 0, x1 = TILE - 1;
            while (x0 <= x1 && now[x0] == before[x0])
                ++x0;
            while (x1 > x0 && now[x1] == before[x1])
                --x1;
            if (x0 <= x1)
                changes.add(r.top() + y, r.left() + x0, r.left() + x1);
        }
    }
    std::swap(ops_, lastOps_);
    std::swap(tiles_, lastTiles_);
    ops_.clear();
    return changes.rects();
}

void Picture::sortIntoTiles()
{
    // Counted first, then placed: one list for all tiles, in paint order.
    auto& start = tiles_.start;
    start.fill(0);
    for (const PaintOp& op : ops_)
        forTilesIn(op.bounds, [&start](std::size_t t) { ++start[t + 1]; });
    for (std::size_t t = 0; t < COUNT; ++t)
        start[t + 1] += start[t];
    tiles_.ops.resize(start[COUNT]);
    std::array<std::uint32_t, COUNT> at;
    std::copy(start.begin(), start.end() - 1, at.begin());
    for (std::uint32_t i = 0; i < ops_.size(); ++i)
        forTilesIn(ops_[i].bounds, [&](std::size_t t) { tiles_.ops[at[t]++] = i; });
}

bool Picture::sameAsLast(std::size_t tile) const
{
    const auto now = tiles_.ops.begin() + tiles_.start[tile];
    const auto nowEnd = tiles_.ops.begin() + tiles_.start[tile + 1];
    const auto last = lastTiles_.ops.begin() + lastTiles_.start[tile];
    const auto lastEnd = lastTiles_.ops.begin() + lastTiles_.start[tile + 1];
    return nowEnd - now == lastEnd - last
        && std::equal(now, nowEnd, last, [this](std::uint32_t a, std::uint32_t b) {
               return a == b ? bool(sameInPlace_[a]) : ops_[a] == lastOps_[b];
           });
}

}  // namespace wumble
