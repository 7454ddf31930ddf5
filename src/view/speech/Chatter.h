// SPDX-License-Identifier: MIT
#pragma once
// The chatter: what the cat says on its own, and when it speaks next.

#include "view/stage/Clock.h"
#include "view/stage/ViewState.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace wumble {

inline constexpr qint64 FIRST_CHATTER_MS = 5000;
inline constexpr qint64 CHATTER_GAP_MIN_MS = 15000;
inline constexpr qint64 CHATTER_GAP_SPREAD_MS = 25000;
inline constexpr qint64 SMART_LINE_MS = 6500;
inline constexpr qint64 VOICE_LINE_MS = 4000;
// Share of chatter steps that try a smart line while smart lines are on.
inline constexpr double SMART_SHARE = 0.45;

// One of the voice lines, chosen uniformly with one random draw. Empty only
// for an empty list, which the live settings never hold.
QString randPhrase(const QStringList& phrases, Random& rng);

// A smart line for this chatter step, or nothing for a voice line. Draws one
// random number, and only while smart lines are on.
std::optional<QString> pickLine(ViewState& s, const Clock& clock, Random& rng);

struct ChatterLine {
    QString text;
    qint64 ms = 0;  // how long the bubble shows it
};

// The line of one chatter step: a smart line for SMART_LINE_MS, else a voice
// line for VOICE_LINE_MS. Draws the smart-line number, then the voice-line
// index when no smart line was taken.
ChatterLine chatterLine(ViewState& s, const Clock& clock, Random& rng);

// The delay until the next chatter step: 15000 + u * 25000 ms, the fraction
// of a millisecond dropped. One random draw.
qint64 chatterGap(Random& rng);

}  // namespace wumble
