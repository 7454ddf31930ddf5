// SPDX-License-Identifier: MIT
#pragma once
// The one record of live state of the pet view. Timers and input handlers
// write it in place; every redraw reads it. Names follow the view's own
// vocabulary (tick, petUntil, wobAmp ...). The view's own deadlines and
// time stamps (petUntil, lastPurr, landUntil, lastMoveAt) are whole
// milliseconds on the steady clock (Clock::steadyMs), so setting the wall
// clock never moves them.

#include "view/stage/Clock.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <unordered_map>
#include <vector>

namespace wumble {

inline constexpr int PX = 2;      // surface pixels per scene cell
inline constexpr int CS = 3;      // surface pixels per cat pixel
inline constexpr int CAT_X = 60;  // cat anchor, scene cells
inline constexpr int CAT_Y = 59;

struct Heart {
    double x = 0, y = 0;  // centre, surface pixels
    double vy = 0;        // pixels per display frame, negative rises
    int life = 0;         // display frames left
};

struct EyeBox {
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool operator==(const EyeBox&) const = default;
};

struct CalEvent {
    QString sum;   // trimmed summary
    qint64 when;   // start, ms since the epoch, whole minutes
    bool operator==(const CalEvent&) const = default;
};

struct Gaze {
    int x = 0, y = 0;  // each -1, 0 or +1
    bool operator==(const Gaze&) const = default;
};

// The cat's name while none is set (nothing stored, or a blank name saved).
inline constexpr QStringView DEFAULT_CAT_NAME = u"wumble";

struct ViewState {
    // Stage
    int bg = 0;       // scene index into BACKGROUNDS
    int weather = 0;  // 0 sunny, 1 cloudy, 2 rainy, 3 sunshower
    int frame = 0;    // idle sprite frame, 0 or 1
    int blink = 0;    // eyes closed during this tick
    qint64 tick = 0;  // ticks since start-up
    bool rafOn = false;

    // Cat looks
    int cat = 0;     // fur palette index into CATS
    int design = 0;  // index into CAT_DESIGNS

    // Settings (live values)
    QStringList PHRASES;
    QString CAT_NAME;
    QString ICS_URL;
    bool SMART_ON = true;

    // Speech
    std::optional<QString> dayFact;
    QList<CalEvent> nextEvents;
    int smartKind = 0;
    Scheduler::Id bubbleTid = 0;

    // Gaze and petting
    Gaze pupil;
    bool mouseIn = false;
    qint64 petUntil = 0;
    int petLean = 1;
    std::vector<Heart> hearts;
    double petDist = 0;
    double strokeAccum = 0;
    qint64 lastPurr = 0;

    // Carry and fall
    bool carried = false;
    double theta = 0;
    double omega = 0;
    double wobAmp = 0;
    double wobPhase = 0;
    double stretch = 0;
    bool falling = false;
    double liftY = 0;
    double fallV = 0;
    qint64 landUntil = 0;
    double landSq = 0;
    std::optional<double> lastSX, lastSY;
    qint64 lastMoveAt = 0;

    // The painter's memory: eye boxes by sprite identity (kept by the cat
    // painter).
    mutable std::unordered_map<const void*, std::vector<EyeBox>> eyeCache;
};

}  // namespace wumble
