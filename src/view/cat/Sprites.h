// SPDX-License-Identifier: MIT
#pragma once
// The cat's whole look as constant data: three designs of three frames, each
// frame a 32 by 32 grid of symbols; a base colour for every painted symbol;
// and four fur palettes that recolour the three fur symbols. Nothing writes
// to the catalogue. Every sprite is one object at a fixed address for the life
// of the process, so results derived from it can be kept under its address.
//
// Symbols: 'K' outline, 'O' fur, 'o' fur shade, 'h' fur highlight, 'W' belly,
// 'P' pink (inner ears, nose), 'E' eye upper half, 'e' eye lower half,
// '.' transparent.

#include "view/stage/Color.h"

#include <array>
#include <optional>
#include <string_view>

namespace wumble {

inline constexpr int SPRITE_SIZE = 32;  // rows, and symbols per row

struct Sprite {
    // Top row first; each row lists its symbols left to right.
    std::array<std::string_view, SPRITE_SIZE> rows;

    // The symbol at column x, row y (both 0 to 31).
    constexpr char at(int x, int y) const { return rows[std::size_t(y)][std::size_t(x)]; }
};

// Frame roles, the same in every design.
inline constexpr int FRAME_IDLE_A = 0;
inline constexpr int FRAME_IDLE_B = 1;  // also the petting pose
inline constexpr int FRAME_CARRIED = 2;

struct CatDesign {
    std::string_view name;  // also the design swatch's tooltip
    std::array<Sprite, 3> frames;
};

struct SymbolColor {
    char symbol;
    Color color;
};

struct CatPalette {
    std::string_view name;               // the fur swatch's tooltip is this plus " cat"
    std::array<SymbolColor, 3> colors;   // 'O', 'o', 'h'
    constexpr Color fur() const { return colors[0].color; }
};

// "classic", "loaf", "longhair".
extern const std::array<CatDesign, 3> CAT_DESIGNS;

// The base colour of every painted symbol.
inline constexpr std::array<SymbolColor, 8> CAT_COLORS = {{
    {'K', C("#3a2d26")},
    {'O', C("#e69a52")},
    {'o', C("#c97b3d")},
    {'h', C("#f5b878")},
    {'W', C("#fff3dd")},
    {'P', C("#e98a9b")},
    {'E', C("#5b8fd0")},
    {'e', C("#3a63a0")},
}};

// Fur palettes, by the index the view state calls `cat`.
inline constexpr std::array<CatPalette, 4> CAT_PALETTES = {{
    {"ginger", {{{'O', C("#e69a52")}, {'o', C("#c97b3d")}, {'h', C("#f5b878")}}}},
    {"gray", {{{'O', C("#9aa0a8")}, {'o', C("#7b8087")}, {'h', C("#c2c7cd")}}}},
    {"black", {{{'O', C("#55505a")}, {'o', C("#403c48")}, {'h', C("#736d7e")}}}},
    {"snow", {{{'O', C("#f0e9da")}, {'o', C("#d5cab4")}, {'h', C("#fffdf4")}}}},
}};

// The view's second name for the fur palettes.
inline constexpr const std::array<CatPalette, 4>& CATS = CAT_PALETTES;

// A design by index; an index out of 0 to 2 is clamped into it.
const CatDesign& catDesign(int design);

// A sprite by design and frame; indices out of 0 to 2 are clamped into it.
const Sprite& catSprite(int design, int frame);

// The symbol's base colour; none for the transparent symbol or an unknown one.
constexpr std::optional<Color> baseColor(char symbol)
{
    for (const SymbolColor& sc : CAT_COLORS)
        if (sc.symbol == symbol)
            return sc.color;
    return std::nullopt;
}

// The colour of a symbol under fur palette `palette` (0 to 3, clamped): the
// palette's own colour where it has one, else the base colour. None for the
// transparent symbol.
constexpr std::optional<Color> symbolColor(char symbol, int palette)
{
    const int p = palette < 0 ? 0 : palette > 3 ? 3 : palette;
    for (const SymbolColor& sc : CAT_PALETTES[std::size_t(p)].colors)
        if (sc.symbol == symbol)
            return sc.color;
    return baseColor(symbol);
}

}  // namespace wumble
