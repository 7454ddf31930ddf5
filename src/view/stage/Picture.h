// SPDX-License-Identifier: MIT
#pragma once
// The pet's picture. Every redraw paints the whole picture on it; finish()
// then brings the image up to what was painted. The surface is cut into
// tiles, and a tile is repainted, from transparent, only where the fills and
// text runs that reach it differ from the last redraw's: a pixel follows from
// the paint that reaches it alone, so a tile whose paint is the same holds
// the same pixels already, whatever the painters did.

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
    // The paint that reaches each tile: indices into the redraw's fills and
    // text runs, in the order painted.
    using Tiles = std::array<std::vector<std::uint32_t>, std::size_t(COLUMNS* ROWS)>;

    void sortIntoTiles();
    bool sameAsLast(std::size_t tile) const;

    Surface surface_;
    std::vector<PaintOp> ops_, lastOps_;
    Tiles tiles_, lastTiles_;
    // Whether each fill or text run equals the last redraw's at its index.
    std::vector<char> sameInPlace_;
};

}  // namespace wumble
