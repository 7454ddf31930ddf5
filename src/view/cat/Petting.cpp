// SPDX-License-Identifier: MIT
#include "view/cat/Petting.h"

#include "view/stage/Round.h"

#include <algorithm>
#include <cmath>

namespace wumble {

namespace {

constexpr double HIT_LEFT = CAT_X * PX;          // 120
constexpr double HIT_RIGHT = HIT_LEFT + 32 * CS;  // 216, exclusive
constexpr double HIT_TOP = CAT_Y * PX - 30;      // 88
constexpr double HIT_BOTTOM = CAT_Y * PX + 32 * CS;  // 214, exclusive
constexpr double CAT_MID_X = CAT_X * PX + 48;    // 168: left half leans left
constexpr double EYES_X = CAT_X * PX + 42;       // 162, between the eyes
constexpr double EYES_Y = CAT_Y * PX + 33;       // 151

}  // namespace

bool overCat(QPointF p)
{
    return p.x() >= HIT_LEFT && p.x() < HIT_RIGHT && p.y() >= HIT_TOP && p.y() < HIT_BOTTOM;
}

Gaze gazeToward(QPointF p)
{
    return Gaze{int(std::clamp(roundHalfUp((p.x() - EYES_X) / 60), -1.0, 1.0)),
                int(std::clamp(roundHalfUp((p.y() - EYES_Y) / 55), -1.0, 1.0))};
}

void onPress(ViewState& s, QPointF pos)
{
    // A tiny non-zero travel marks a stroke begun on the cat.
    if (overCat(pos))
        s.petDist = 0.001;
}

void onRelease(ViewState& s, qint64 now, CatActions& act)
{
    // A short press on the cat is a tap, unless the petting pose is still on.
    if (s.petDist > 0 && s.petDist < TAP_MAX_TRAVEL && now >= s.petUntil)
        act.showBubble(act.randPhrase(), TAP_BUBBLE_MS);
    s.petDist = 0;
}

void onMove(ViewState& s, QPointF pos, QPointF delta, qint64 now, CatActions& act)
{
    if (s.petDist != 0 && overCat(pos)) {
        const double d = std::abs(delta.x()) + std::abs(delta.y());
        s.petDist += d;
        s.strokeAccum += d;
        if (s.petDist > TAP_MAX_TRAVEL) {
            s.petUntil = now + PET_HOLD_MS;
            s.petLean = pos.x() < CAT_MID_X ? -1 : 1;
            if (now - s.lastPurr > PURR_EVERY_MS) {
                s.lastPurr = now;
                act.showBubble(QStringLiteral("purrrr..."), PURR_BUBBLE_MS);
            }
            if (s.strokeAccum > HEART_EVERY_TRAVEL) {
                s.strokeAccum = 0;
                const double r1 = act.random();
                const double r2 = act.random();
                const double r3 = act.random();
                s.hearts.push_back(Heart{pos.x() + r1 * 10 - 5, pos.y() - 8, -(1 + r2), 30 + int(r3 * 15)});
            }
            act.kickAnim();
        }
    }

    // Redraw only when what the eyes show changes.
    const Gaze g = gazeToward(pos);
    if (g != s.pupil || !s.mouseIn) {
        s.pupil = g;
        s.mouseIn = true;
        act.draw();
    }
}

void onLeave(ViewState& s, CatActions& act)
{
    s.mouseIn = false;
    s.pupil = Gaze{};
    s.petDist = 0;
    act.draw();
}

}  // namespace wumble
