// SPDX-License-Identifier: MIT
#pragma once
// Day facts: one "on this day" event for the local date, from the Wikimedia
// feed, cached per month and day in the settings store.

#include "view/stage/Clock.h"

#include <QString>

#include <optional>

namespace wumble {

inline constexpr qsizetype FACT_MAX = 90;  // UTF-16 code units

// The store key of the fact for a local month and day: "fact-3-7" for 7 March.
QString factKey(int month, int day);

// The feed of events on a month and day.
QString factUrl(int month, int day);

// "on this day in <year>: <text>", at most FACT_MAX code units: a longer one
// keeps its first 87 units and gets "...". A surrogate pair that the cut would
// split is dropped whole, so the fact never ends in half a character.
QString factLine(const QString& year, const QString& text);

// A JSON year as decimal: 1969 gives "1969", -44 gives "-44".
QString yearText(double year);

// Picks one event of a feed answer and makes its fact, with one draw of `rng`.
// Events without a numeric "year" or a string "text" are passed over: the
// draw picks among the usable ones only. Nothing for an answer that is not a
// JSON object with an "events" array holding a usable event (and then no draw).
std::optional<QString> factFromFeed(const QString& body, Random& rng);

}  // namespace wumble
