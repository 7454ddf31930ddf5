// SPDX-License-Identifier: MIT
// The room: a warm interior with a window onto the sky, scene 0.
//
// One fill per line, in paint order: a later fill covers an earlier one. The
// first fills cover every cell with opaque colours; the only translucent
// fills (the raindrops) come after them, so nothing builds up across redraws.
#include "view/stage/Stage.h"

namespace wumble {

namespace {

struct Cell {
    int x, y;
};

constexpr Cell FLOOR_KNOTS[] = {{14, 100}, {54, 112}, {96, 96}, {142, 104}};

}  // namespace

void room(Canvas& c, qint64 t, int weather)
{
    const bool overcast = weather == 1 || weather == 2;
    const bool sunOut = weather == 0 || weather == 3;
    const bool rain = weather >= 2;
    // The fair-weather colour, or the grey one under an overcast sky.
    const auto sky = [overcast](Color fair, Color grey) { return overcast ? grey : fair; };

    const qint64 cx = 98 + t % 24;  // left edge of the drifting cloud
    const int w = sway(t);          // the tree crown's sideways shift

    px(c, 0, 0, 160, 66, C("#c39a76"));  // wall
    px(c, 0, 0, 160, 22, C("#cda684"));  // upper wall, lighter
    for (int x = 6; x < 160; x += 14)
        px(c, x, 22, 2, 44, C("#c9a17d"));  // wallpaper stripes
    px(c, 0, 66, 160, 2, C("#8a6242"));   // wainscot trim
    px(c, 0, 68, 160, 20, C("#a67a54"));  // wainscot
    px(c, 0, 88, 160, 4, C("#6f4a30"));   // baseboard
    px(c, 0, 92, 160, 28, C("#8a5a3b"));  // floor
    px(c, 0, 92, 160, 2, C("#9c6a47"));   // floor edge highlight
    for (int x = 0; x <= 140; x += 20)
        px(c, x, 92, 2, 28, C("#7a4e33"));  // plank seams
    if (sunOut) {
        px(c, 110, 94, 44, 24, C("#a5714b"));  // sunbeam on the floor
        px(c, 129, 94, 4, 24, C("#8a5a3b"));   // window-rim shadow, upright
        px(c, 110, 104, 44, 3, C("#8a5a3b"));  // window-rim shadow, lying
    }
    for (const auto [x, y] : FLOOR_KNOTS)
        px(c, x, y, 1, 2, C("#6b4230"));  // floor knots
    px(c, 50, 18, 12, 12, C("#5b3a26"));  // wall clock case
    px(c, 52, 20, 8, 8, C("#f2e8d8"));    // clock face
    px(c, 55, 21, 1, 3, C("#3a2d26"));    // clock hand, upright
    px(c, 56, 24, 2, 1, C("#3a2d26"));    // clock hand, lying
    px(c, 88, 12, 6, 50, C("#b8474f"));   // left curtain
    px(c, 90, 12, 1, 50, C("#993a42"));   // left curtain fold
    px(c, 92, 14, 50, 42, C("#5b3a26"));  // window frame
    px(c, 96, 18, 42, 34, sky(C("#8ecae6"), C("#aeb9bd")));  // sky
    px(c, 96, 42, 42, 10, sky(C("#a8d8ea"), C("#bec8ca")));  // lower sky
    px(c, cx, 26, 16, 4, sky(C("#fff"), C("#d8d5cc")));      // cloud body
    px(c, cx + 4, 23, 8, 3, sky(C("#fff"), C("#d8d5cc")));   // cloud top
    px(c, 104, 44, 2, 8, C("#5b3a26"));     // trunk of the tree outside
    px(c, 100 + w, 36, 10, 8, C("#6f9c4a"));  // tree crown
    px(c, 102 + w, 34, 6, 3, C("#8fbc5e"));   // crown highlight
    px(c, 102 + w, 41, 6, 1, C("#4f7a34"));   // leaf shading
    if (rain) {
        // Raindrops behind the glass: 3 cells right and 13 down per tick,
        // wrapping within the sky.
        for (int i = 0; i < 14; ++i)
            px(c, 96 + (7 * i + 3 * t) % 42, 18 + (11 * i + 13 * t) % 32, 1, 2, C("rgba(120,150,200,.6)"));
    }
    px(c, 115, 18, 4, 34, C("#5b3a26"));   // window cross, upright bar
    px(c, 96, 33, 42, 3, C("#5b3a26"));    // window cross, lying bar
    px(c, 142, 12, 6, 50, C("#b8474f"));   // right curtain
    px(c, 144, 12, 1, 50, C("#993a42"));   // right curtain fold
    px(c, 87, 38, 8, 3, C("#d9a441"));     // left curtain tieback
    px(c, 141, 38, 8, 3, C("#d9a441"));    // right curtain tieback
    px(c, 88, 56, 60, 4, C("#6b4530"));    // window sill
    px(c, 142, 73, 2, 6, C("#6b4530"));    // woody stem into the pot
    px(c, 135, 64, 16, 10, C("#5e8f3e"));  // potted plant foliage
    px(c, 138, 60, 10, 6, C("#6f9c4a"));   // foliage, upper
    px(c, 140, 58, 6, 3, C("#8fbc5e"));    // foliage top highlight
    px(c, 133, 62, 3, 3, C("#6f9c4a"));    // leaf tip, left
    px(c, 150, 66, 2, 3, C("#6f9c4a"));    // leaf tip, right
    px(c, 137, 67, 3, 2, C("#4f7a34"));    // leaf lowlight
    px(c, 145, 69, 3, 2, C("#4f7a34"));    // leaf lowlight
    px(c, 137, 79, 12, 2, C("#8a4a28"));   // pot rim
    px(c, 139, 79, 8, 1, C("#5b3a26"));    // soil
    px(c, 138, 80, 10, 8, C("#a35b33"));   // pot
    px(c, 139, 82, 2, 5, C("#b96f42"));    // pot highlight
    px(c, 28, 106, 7, 6, C("#7f9fd4"));    // yarn ball
    px(c, 29, 107, 2, 2, C("#a8c2e8"));    // yarn ball highlight
    px(c, 35, 110, 8, 1, C("#7f9fd4"));    // loose strand of yarn
    px(c, 121, 107, 14, 2, C("#3a6272"));  // food bowl rim
    px(c, 122, 108, 12, 4, C("#4a7d8c"));  // food bowl
    px(c, 124, 106, 3, 1, C("#c9955c"));   // kibble
    px(c, 128, 106, 2, 1, C("#c9955c"));   // kibble
    px(c, 16, 30, 20, 26, C("#5b3a26"));   // picture frame
    px(c, 19, 33, 14, 20, C("#f2d0a4"));   // picture
    px(c, 23, 42, 6, 5, C("#e69a52"));     // tiny cat in the picture, body
    px(c, 23, 40, 2, 2, C("#e69a52"));     // tiny cat, left ear
    px(c, 27, 40, 2, 2, C("#e69a52"));     // tiny cat, right ear
    px(c, 44, 98, 72, 18, C("#c94f4f"));   // rug border
    px(c, 48, 101, 64, 12, C("#e0736b"));  // rug field
    px(c, 56, 104, 48, 6, C("#c94f4f"));   // rug centre band
    for (int x = 60; x <= 96; x += 12)
        px(c, x, 106, 2, 2, C("#f0937f"));  // rug diamonds
    px(c, 44, 114, 72, 2, C("#a83c3c"));   // rug shadow edge
}

}  // namespace wumble
