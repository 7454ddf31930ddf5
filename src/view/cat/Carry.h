// SPDX-License-Identifier: MIT
#pragma once
// The carry sampler: every 40 ms it compares the window's screen position
// with the previous sample's. A change lifts the cat and keeps it hanging;
// the swing (bend, ripple, stretch) advances once per sample while it hangs;
// after more than 120 ms without a change the cat is let go to fall.

#include "view/cat/CatActions.h"
#include "view/stage/ViewState.h"

#include <QPointF>

#include <optional>

namespace wumble {

inline constexpr double CARRY_LIFT = -26;       // liftY while hanging
inline constexpr qint64 CARRY_RELEASE_MS = 120;  // stillness before the drop

// One sample. `pos` is the window's screen position in logical pixels, or
// nothing when the platform cannot tell (then the window counts as still).
void carrySample(ViewState& s, std::optional<QPointF> pos, qint64 now, CatActions& act);

}  // namespace wumble
