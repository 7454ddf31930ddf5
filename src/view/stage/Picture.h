// SPDX-License-Identifier: MIT
#pragma once
// The pet's picture. Every redraw paints the whole picture on it, as a list
// of fills and text runs; finish() then brings the image up to that list.
// The surface is cut into 16 by 16 tiles, and a tile is repainted, from
// transparent, only when the fills and text runs that reach it differ from
// the last redraw's. A pixel follows from the paint that reaches it alone,
// so a tile whose paint is the same already holds the same pixels, whatever
// the painters did.

#include "view/stage/Canvas.h"
#include "view/stage/Surface.h"

#include <array>
#include <cstdint>
#include <vector>

namespace wumble {

class Picture final : public Canvas {
public:
    static constexpr int TILE = 16;

    // Brings the image up to what was painted since the last call, and
    // returns a few rectangles that hold every pixel that changed.
    std::vector<QRect> finish();

    // The image as of the last finish().
    const Surface& surface() const { return surface_; }

protected:
    void paint(PaintOp op) override { ops_.push_back(std::move(op)); }

private:
    static constexpr int COLUMNS = W / TILE;
    static constexpr int ROWS = H / TILE;
    static_assert(COLUMNS * TILE == W && ROWS * TILE == H);
    static constexpr std::size_t COUNT = std::size_t(COLUMNS * ROWS);
    // The paint that reaches each tile: indices into the redraw's fills and
    // text runs, in the order painted; tile t's are ops[start[t]] up to
    // ops[start[t + 1]].
    struct Tiles {
        std::vector<std::uint32_t> ops;
        std::array<std::uint32_t, COUNT + 1> start{};
    };

    void sortIntoTiles();
    bool sameAsLast(std::size_t tile) const;
    // Calls f(tile index) for every tile that r reaches.
    template <typename F>
    static void forTilesIn(const QRect& r, F f)
    {
        for (int ty = r.top() / TILE; ty <= r.bottom() / TILE; ++ty)
            for (int tx = r.left() / TILE; tx <= r.right() / TILE; ++tx)
                f(std::size_t(ty * COLUMNS + tx));
    }

    Surface surface_;
    std::vector<PaintOp> ops_, lastOps_;
    Tiles tiles_, lastTiles_;
    // Whether each fill or text run equals the last redraw's at its index.
    std::vector<char> sameInPlace_;
};

}  // namespace wumble
