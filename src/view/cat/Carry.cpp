// SPDX-License-Identifier: MIT
#include "view/cat/Carry.h"

#include <algorithm>
#include <cmath>

namespace wumble {

void carrySample(ViewState& s, std::optional<QPointF> pos, qint64 now, CatActions& act)
{
    double vx = 0, vy = 0;
    if (pos) {
        // The first sample has nothing to compare with, so it never lifts.
        if (s.lastSX && s.lastSY) {
            vx = pos->x() - *s.lastSX;
            vy = pos->y() - *s.lastSY;
        }
        s.lastSX = pos->x();
        s.lastSY = pos->y();
    }

    if (vx != 0 || vy != 0) {
        if (!s.carried) {
            // Pick up. The swing keeps whatever a fall caught mid-way left of
            // it; after a full landing it is already zero.
            s.carried = true;
            s.falling = false;
            s.fallV = 0;
            s.liftY = CARRY_LIFT;
            s.petUntil = 0;
        }
        s.lastMoveAt = now;
    }

    if (!s.carried)
        return;

    // Each line uses the values the lines above left.
    s.omega = s.omega + (-0.20 * s.theta - 0.12 * s.omega + std::clamp(vx, -30.0, 30.0) * 0.004);
    s.theta = std::clamp(s.theta + s.omega, -0.45, 0.45);
    s.wobAmp = std::min(1.0, s.wobAmp * 0.85 + std::abs(vx) * 0.015);
    s.wobPhase = s.wobPhase + 0.6;
    s.stretch = std::clamp(s.stretch * 0.7 + std::clamp(-vy, -8.0, 8.0) * 0.05, -0.9, 0.9);
    if (now - s.lastMoveAt > CARRY_RELEASE_MS) {
        s.carried = false;
        s.falling = true;
        s.fallV = 0;
    }
    act.kickAnim();
}

}  // namespace wumble
