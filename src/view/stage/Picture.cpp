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
    for (std::size_t t = 0; t < tiles_.size(); ++t) {
        if (sameAsLast(t))
            continue;
        const QRect r(int(t % COLUMNS) * TILE, int(t / COLUMNS) * TILE, TILE, TILE);
        for (int y = 0; y < TILE; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(r.top() + y)) + r.left();
            std::copy(row, row + TILE, was.begin() + y * TILE);
        }
        surface_.clear(r);
        for (const std::uint32_t i : tiles_[t])
            surface_.rasterize(ops_[i], r);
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
    for (auto& t : tiles_)
        t.clear();
    for (std::uint32_t i = 0; i < ops_.size(); ++i) {
        const QRect& b = ops_[i].bounds;
        for (int ty = b.top() / TILE; ty <= b.bottom() / TILE; ++ty)
            for (int tx = b.left() / TILE; tx <= b.right() / TILE; ++tx)
                tiles_[std::size_t(ty * COLUMNS + tx)].push_back(i);
    }
}

bool Picture::sameAsLast(std::size_t tile) const
{
    const auto& now = tiles_[tile];
    const auto& last = lastTiles_[tile];
    return now.size() == last.size()
        && std::equal(now.begin(), now.end(), last.begin(),
                      [this](std::uint32_t a, std::uint32_t b) {
                          return a == b ? bool(sameInPlace_[a]) : ops_[a] == lastOps_[b];
                      });
}

}  // namespace wumble
