// SPDX-License-Identifier: MIT
#pragma once
// The colours of the pet's own text boxes, the speech bubble and the editor
// panel: dark ink on warm paper.

#include "view/stage/Color.h"

namespace wumble {

inline constexpr Color INK = C("#3a2d26");
inline constexpr Color PAPER = C("#fff8ec");

// How far past its outline's box an antialiased glyph may paint, in pixels.
inline constexpr int INK_MARGIN = 2;

}  // namespace wumble
