// SPDX-License-Identifier: MIT
#pragma once
// The scene grid's primitives, the scene table and the 700 ms tick.

#include "view/stage/Canvas.h"
#include "view/stage/ViewState.h"

#include <array>

namespace wumble {

// Fill w by h scene cells from cell (x, y).
inline void px(Canvas& s, double x, double y, double w, double h, Color c)
{
    s.fillRect(x * PX, y * PX, w * PX, h * PX, c);
}

// The wind phase: element (t + i) mod 4 of 0, 1, 0, -1.
constexpr int sway(qint64 t, qint64 i = 0)
{
    constexpr int seq[4] = {0, 1, 0, -1};
    return seq[(t + i) % 4];
}

// A scene painter paints all 160 by 120 cells for tick t and a weather code.
using ScenePainter = void (*)(Canvas&, qint64 t, int weather);

void room(Canvas& s, qint64 t, int weather);
void night(Canvas& s, qint64 t, int weather);
void meadow(Canvas& s, qint64 t, int weather);

inline constexpr std::array<ScenePainter, 3> BACKGROUNDS = {room, night, meadow};

// One tick of the idle clock: tick, frame, blink (redraw is the caller's).
void tickStep(ViewState& s, Random& rng);

}  // namespace wumble
