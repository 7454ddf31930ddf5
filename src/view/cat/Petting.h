// SPDX-License-Identifier: MIT
#pragma once
// The pointer over the cat: gaze, taps, strokes, purrs and hearts. Positions
// are surface pixels (the window's client area, one to one); `delta` is the
// pointer's movement since the previous move.

#include "view/cat/CatActions.h"
#include "view/stage/ViewState.h"

#include <QPointF>

namespace wumble {

inline constexpr double TAP_MAX_TRAVEL = 15;     // shorter travel is a tap, longer pets
inline constexpr qint64 TAP_BUBBLE_MS = 3000;
inline constexpr qint64 PET_HOLD_MS = 900;       // the pose outlasts the last stroke
inline constexpr qint64 PURR_EVERY_MS = 300;
inline constexpr qint64 PURR_BUBBLE_MS = 1200;
inline constexpr double HEART_EVERY_TRAVEL = 22;

// The hit box: the grounded sprite plus a 30 pixel margin above it. It stays
// put when the cat is lifted or posed.
bool overCat(QPointF p);

// Gaze direction toward a pointer position, each axis -1, 0 or +1.
Gaze gazeToward(QPointF p);

void onPress(ViewState& s, QPointF pos);
void onRelease(ViewState& s, qint64 now, CatActions& act);
void onMove(ViewState& s, QPointF pos, QPointF delta, qint64 now, CatActions& act);
void onLeave(ViewState& s, CatActions& act);

}  // namespace wumble
