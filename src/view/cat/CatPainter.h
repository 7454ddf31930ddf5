// SPDX-License-Identifier: MIT
#pragma once
// The cat layer of the redraw: shadow, body, pupils, happy eyes and blush,
// hearts and nameplate, painted over the scene.

#include "view/cat/Sprites.h"
#include "view/stage/Round.h"
#include "view/stage/Canvas.h"
#include "view/stage/ViewState.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace wumble {

// Per-row offsets of the sprite in surface pixels; an absent list counts as 0
// for every row.
struct RowOffsets {
    std::optional<std::array<int, SPRITE_SIZE>> dx;
    std::optional<std::array<int, SPRITE_SIZE>> dy;

    int dxAt(int y) const { return dx ? (*dx)[std::size_t(y)] : 0; }
    int dyAt(int y) const { return dy ? (*dy)[std::size_t(y)] : 0; }
    bool operator==(const RowOffsets&) const = default;
};

// The bend, ripple and stretch in the air, or the fading squash of a landing;
// none on the ground otherwise. `now` is the steady clock in ms.
RowOffsets rowOffsets(const ViewState& s, qint64 now);

// The eye boxes of a sprite, left eye first, from its own symbols; computed
// once per sprite and kept in `s.eyeCache` under the sprite's address.
const std::vector<EyeBox>& eyeBoxes(const ViewState& s, const Sprite& sprite);

// Paints the cat layer for the state at steady time `now` (ms).
void paintCat(Canvas& canvas, const ViewState& s, qint64 now);

}  // namespace wumble
