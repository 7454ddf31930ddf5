// SPDX-License-Identifier: MIT
// The meadow: an open-air scene under a four-band sky, scene 2.
//
// One fill per line, in paint order: a later fill covers an earlier one. The
// first fills cover every cell with opaque colours; the only translucent
// fills (the rain) come last, so nothing builds up across redraws.
#include "view/stage/Round.h"
#include "view/stage/Stage.h"

#include <cmath>
#include <numbers>

namespace wumble {

namespace {

struct Cell {
    int x, y;
};

// Tree 1's leaf clumps, before the sway shift.
constexpr Cell TREE1_CLUMPS[] = {{17, 46}, {25, 45}, {32, 51}, {20, 53}};

// Grass blades, by number i: stem foot (x, y + 2), tip (x, y).
constexpr Cell GRASS_BLADES[] = {{10, 100}, {22, 108}, {34, 114}, {52, 102}, {70, 106},
                                 {104, 100}, {118, 108}, {132, 114}, {146, 102}, {152, 110}};

// Flowers, by number i: stem top (x, y); the head colour is FLOWER_HEADS[i mod 3].
constexpr Cell FLOWERS[] = {{16, 104}, {40, 110}, {124, 106}, {144, 114}, {80, 116}, {28, 99}};
constexpr Color FLOWER_HEADS[] = {C("#e8f0a0"), C("#f4b8c4"), C("#fff3e0")};

// The rainbow's arcs, outermost first; arc k has radius 32 - 2k.
constexpr Color RAINBOW[] = {C("#e05a5a"), C("#e0a75a"), C("#e8d56a"), C("#7fae52"), C("#5a8fd0")};

}  // namespace

void meadow(Canvas& c, qint64 t, int weather)
{
    const bool overcast = weather == 1 || weather == 2;
    const bool sunOut = weather == 0 || weather == 3;
    const bool rain = weather >= 2;
    const bool clear = weather == 0;
    const bool sunshower = weather == 3;
    // The sunset colour, or the grey one under an overcast sky.
    const auto sky = [overcast](Color fair, Color grey) { return overcast ? grey : fair; };
    const Color cloudCol = sky(C("#fff0d8"), C("#e6e3d9"));  // clouds A, C and D

    const qint64 cx = 14 + t % 30;      // left edge of cloud A
    const qint64 bx = (2 * t) % 160;    // left edge of the bird
    const int w = sway(t);              // tree 1's sway
    const int w2 = sway(t, 2);          // tree 2's sway, always -w
    const qint64 fx = 30 + (4 * t) % 100;  // the butterfly
    const int fy = 54 + sway(t);

    px(c, 0, 0, 160, 14, sky(C("#ff9d6b"), C("#b4b0a6")));   // sky band 0
    px(c, 0, 14, 160, 14, sky(C("#ffb37a"), C("#c0bcb2")));  // sky band 1
    px(c, 0, 28, 160, 16, sky(C("#ffc98f"), C("#cdc9bf")));  // sky band 2
    px(c, 0, 44, 160, 18, sky(C("#ffe0ae"), C("#dad6cb")));  // sky band 3
    if (sunOut) {
        px(c, 120, 6, 18, 18, C("#ffdd57"));   // sun
        px(c, 124, 10, 10, 10, C("#ffe98a"));  // sun core
    }
    px(c, cx, 14, 22, 5, cloudCol);     // cloud A, body
    px(c, cx + 6, 11, 10, 3, cloudCol);  // cloud A, top
    px(c, 60 + (t + 12) % 30, 26, 16, 4, sky(C("#fff3e0"), C("#dedbd1")));  // cloud B
    if (!clear) {
        px(c, 90 + (t + 6) % 30, 7, 20, 5, cloudCol);   // cloud C
        px(c, 28 + (t + 21) % 30, 21, 14, 4, cloudCol);  // cloud D
    }
    if (sunshower) {
        // Five arcs of 41 cells about cell (36, 62), from the right at 0.12 pi
        // over the top to the left at 0.88 pi.
        for (int k = 0; k < 5; ++k) {
            const double r = 32 - 2 * k;
            for (int s = 0; s <= 40; ++s) {
                const double th = std::numbers::pi * (0.12 + 0.76 * s / 40);
                px(c, roundHalfUp(36 + r * std::cos(th)), roundHalfUp(62 - r * std::sin(th)), 1, 1, RAINBOW[k]);  // rainbow
            }
        }
    }
    px(c, bx, 16, 2, 1, C("#7a5f52"));      // bird, first stroke
    px(c, bx + 3, 15, 2, 1, C("#7a5f52"));  // bird, second stroke
    px(c, 0, 62, 160, 8, C("#b3d48a"));     // far hills
    for (int x = 2; x < 160; x += 18)
        px(c, x, 62, 2, 8, C("#8a6a45"));   // fence posts
    px(c, 0, 64, 160, 1, C("#96754e"));     // upper fence rail
    px(c, 0, 67, 160, 1, C("#96754e"));     // lower fence rail
    px(c, 0, 70, 160, 26, C("#9ec46a"));    // grass
    px(c, 0, 96, 160, 24, C("#7fae52"));    // near grass
    px(c, 24, 56, 4, 16, C("#7a5236"));     // tree 1 trunk
    px(c, 26, 58, 2, 14, C("#6a4630"));     // tree 1 bark shade
    px(c, 22, 70, 2, 2, C("#7a5236"));      // tree 1 root flare, left
    px(c, 28, 70, 2, 2, C("#7a5236"));      // tree 1 root flare, right
    px(c, 16 + w, 44, 20, 6, C("#5e8f3e"));  // tree 1 canopy, top
    px(c, 12 + w, 50, 28, 6, C("#6f9c4a"));  // tree 1 canopy, middle
    px(c, 14, 56, 24, 4, C("#5e8f3e"));      // tree 1 canopy, bottom (still)
    px(c, 15, 58, 22, 1, C("#4f7a34"));      // tree 1 canopy underside (still)
    px(c, 18 + w, 41, 12, 3, C("#8fbc5e"));  // tree 1 canopy highlight
    for (const auto [x, y] : TREE1_CLUMPS)
        px(c, x + w, y, 2, 1, C("#4f7a34"));  // tree 1 leaf clumps
    px(c, 22 + w, 48, 1, 1, C("#d9534f"));    // tree 1 apple
    px(c, 31 + w, 53, 1, 1, C("#d9534f"));    // tree 1 apple
    px(c, 132, 58, 3, 12, C("#6e4a30"));      // tree 2 trunk
    px(c, 134, 60, 1, 10, C("#5e3d27"));      // tree 2 bark shade
    px(c, 126 + w2, 48, 16, 6, C("#5e8f3e"));  // tree 2 canopy, top
    px(c, 124 + w2, 53, 20, 5, C("#6f9c4a"));  // tree 2 canopy, bottom
    px(c, 126 + w2, 56, 16, 1, C("#4f7a34"));  // tree 2 canopy underside
    px(c, 129 + w2, 46, 8, 2, C("#8fbc5e"));   // tree 2 canopy highlight
    px(c, 130 + w2, 50, 2, 1, C("#4f7a34"));   // tree 2 leaf clump
    px(c, 137 + w2, 54, 2, 1, C("#4f7a34"));   // tree 2 leaf clump
    px(c, 133 + w2, 51, 1, 1, C("#d9534f"));   // tree 2 apple
    for (int i = 0; i < 10; ++i) {
        const auto [x, y] = GRASS_BLADES[i];
        px(c, x, y + 1, 1, 2, C("#5e8f3e"));            // grass blade, stem
        px(c, x + sway(t, i), y, 1, 1, C("#5e8f3e"));  // grass blade, swaying tip
    }
    for (int i = 0; i < 6; ++i) {
        const auto [x, y] = FLOWERS[i];
        px(c, x, y, 1, 4, C("#5e8f3e"));                           // flower, stem
        px(c, x - 1 + sway(t, i), y - 2, 3, 2, FLOWER_HEADS[i % 3]);  // flower, swaying head
    }
    if (!rain && t % 2 == 1) {
        px(c, fx, fy, 1, 1, C("#f8e3a0"));      // butterfly, left wing (open)
        px(c, fx + 2, fy, 1, 1, C("#f8e3a0"));  // butterfly, right wing (open)
        px(c, fx + 1, fy, 1, 1, C("#d9a441"));  // butterfly, body (open)
    }
    if (!rain && t % 2 == 0)
        px(c, fx + 1, fy, 1, 2, C("#d9a441"));  // butterfly with wings closed
    if (rain) {
        // Rain over everything: 11 cells right and 29 down per tick, wrapping
        // across the width and the top 110 rows.
        for (int i = 0; i < 34; ++i)
            px(c, (37 * i + 11 * t) % 160, (53 * i + 29 * t) % 110, 1, 3, C("rgba(120,150,200,.55)"));
    }
}

}  // namespace wumble
