// SPDX-License-Identifier: MIT
#include "view/speech/Chatter.h"

#include "view/speech/SmartLines.h"

#include <algorithm>
#include <cmath>

namespace wumble {

// Chooses the words for one chatter step and the wait before the next. chatterLine asks pickLine
// first and falls back to randPhrase when it gets nothing.
QString randPhrase(const QStringList& phrases, Random& rng)
{
    // Drawn before the empty check, so an empty list uses up one random number too.
    const double u = rng.next();
    if (phrases.isEmpty())
        return QString();
    const int n = int(phrases.size());
    return phrases.at(std::clamp(int(u * n), 0, n - 1));
}

std::optional<QString> pickLine(ViewState& s, const Clock& clock, Random& rng)
{
    if (!s.SMART_ON)
        return std::nullopt;
    if (rng.next() < SMART_SHARE)
        return smartLine(s, clock);
    return std::nullopt;
}

ChatterLine chatterLine(ViewState& s, const Clock& clock, Random& rng)
{
    if (std::optional<QString> smart = pickLine(s, clock, rng))
        return {*smart, SMART_LINE_MS};
    return {randPhrase(s.PHRASES, rng), VOICE_LINE_MS};
}

qint64 chatterGap(Random& rng)
{
    return CHATTER_GAP_MIN_MS + qint64(std::floor(rng.next() * double(CHATTER_GAP_SPREAD_MS)));
}

}  // namespace wumble
