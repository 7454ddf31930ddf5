// SPDX-License-Identifier: MIT
#include "view/cat/Motion.h"

#include <algorithm>

namespace wumble {

void heartsStep(ViewState& s)
{
    for (Heart& h : s.hearts) {
        h.y += h.vy;
        h.life -= 1;
    }
    std::erase_if(s.hearts, [](const Heart& h) { return h.life <= 0; });
}

void fallStep(ViewState& s, qint64 now)
{
    if (!s.falling)
        return;
    s.fallV += 0.9;
    s.liftY = std::min(0.0, s.liftY + s.fallV);
    s.theta *= 0.88;
    s.wobAmp *= 0.9;
    s.stretch *= 0.85;
    if (s.liftY >= 0) {
        s.falling = false;
        // Must run before fallV is cleared, as the squash grows with the landing speed. From liftY
        // -2 and fallV 0, touchdown comes on the second frame at fallV 1.8, giving 0.44; from 9 up
        // it stays 0.8.
        s.landSq = std::min(0.8, 0.35 + s.fallV * 0.05);
        s.landUntil = now + 320;
        s.fallV = 0;
        s.theta = 0;
        s.omega = 0;
        s.wobAmp = 0;
        s.stretch = 0;
    }
}

}  // namespace wumble
