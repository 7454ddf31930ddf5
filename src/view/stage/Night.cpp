// SPDX-License-Identifier: MIT
// The night: the same room after dark, scene 1.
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

// The twelve stars in the window, by number i.
constexpr Cell STARS[] = {{100, 22}, {108, 30}, {103, 42}, {112, 46}, {99, 34},  {128, 44},
                          {134, 26}, {110, 20}, {105, 26}, {130, 36}, {98, 46},  {116, 40}};

}  // namespace

void night(Canvas& c, qint64 t, int weather)
{
    const bool moonOut = weather == 0 || weather == 3;
    const bool rain = weather >= 2;
    const bool clear = weather == 0;

    px(c, 0, 0, 160, 92, C("#232342"));   // wall
    px(c, 0, 0, 160, 26, C("#1c1c38"));   // upper wall, darker
    px(c, 0, 92, 160, 28, C("#3a2f4b"));  // floor
    if (moonOut) {
        px(c, 96, 92, 46, 28, C("#4a3f60"));   // moonlight on the floor
        px(c, 116, 92, 4, 28, C("#3a2f4b"));   // window-rim shadow, upright
        px(c, 96, 104, 46, 3, C("#3a2f4b"));   // window-rim shadow, lying
    }
    px(c, 92, 14, 50, 42, C("#151530"));  // window frame
    px(c, 96, 18, 42, 34, moonOut ? C("#1b2a52") : C("#161e38"));  // night sky
    if (moonOut) {
        px(c, 121, 25, 8, 8, C("#f5e9b8"));  // moon
        px(c, 123, 28, 2, 2, C("#e3d3a0"));  // crater
        px(c, 126, 30, 1, 1, C("#e3d3a0"));  // crater
        // Twinkle: each star is dim one tick in three, four of them at a time.
        for (int i = 0; i < 12; ++i)
            px(c, STARS[i].x, STARS[i].y, 1, 1, (t + i) % 3 == 0 ? C("#9aa7d8") : C("#fff"));  // stars
    }
    if (clear) {
        const Color cross = t % 2 == 1 ? C("#fff") : C("#c9d4f0");
        px(c, 102, 24, 1, 5, cross);  // bright cross star, upright arm
        px(c, 100, 26, 5, 1, cross);  // bright cross star, lying arm
    }
    if (clear && t % 12 == 0) {
        px(c, 126, 20, 1, 1, C("#fff"));     // shooting star, head
        px(c, 128, 21, 1, 1, C("#e8eeff"));  // shooting star, trail
        px(c, 130, 22, 1, 1, C("#aab8e0"));  // shooting star, trail end
    }
    if (!clear) {
        px(c, 97 + t % 22, 21, 17, 5, C("#262649"));          // night cloud, upper
        px(c, 107 + (t + 9) % 18, 35, 13, 4, C("#222244"));   // night cloud, lower
    }
    if (rain) {
        // Raindrops behind the glass, moving as in the room, fainter.
        for (int i = 0; i < 14; ++i)
            px(c, 96 + (7 * i + 3 * t) % 42, 18 + (11 * i + 13 * t) % 32, 1, 2, C("rgba(140,160,210,.5)"));
    }
    px(c, 115, 18, 4, 34, C("#151530"));   // window cross, upright bar
    px(c, 96, 33, 42, 3, C("#151530"));    // window cross, lying bar
    px(c, 16, 30, 20, 26, C("#1c1c38"));   // picture frame, dark
    px(c, 19, 33, 14, 20, C("#28284a"));   // picture, dark
    px(c, 142, 73, 2, 6, C("#33282a"));    // woody stem into the pot, dark
    px(c, 135, 64, 16, 10, C("#2e4234"));  // plant silhouette
    px(c, 138, 60, 10, 6, C("#35503c"));   // plant silhouette, upper
    px(c, 133, 62, 3, 3, C("#35503c"));    // leaf tip, left
    px(c, 150, 66, 2, 3, C("#35503c"));    // leaf tip, right
    px(c, 138, 80, 10, 8, C("#3a2a3f"));   // pot, dark
    px(c, 18, 80, 14, 12, C("#4a3226"));   // side table
    px(c, 19, 78, 10, 2, C("#5b4030"));    // candle dish
    px(c, 22, 70, 4, 10, C("#f2d0a4"));    // candle
    px(c, t % 3 == 0 ? 24 : 23, 66, 2, 4, C("#f5c542"));  // candle flame, flickering
    px(c, 23, 65 + t % 2, 2, 1, C("#ff9d3c"));            // flame tip
    px(c, 28, 106, 7, 6, C("#4a4a6e"));    // yarn ball, dark
    px(c, 44, 98, 72, 18, C("#4a3a5e"));   // rug border
    px(c, 48, 101, 64, 12, C("#5b4a72"));  // rug field
}

}  // namespace wumble
