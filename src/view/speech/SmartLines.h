// SPDX-License-Identifier: MIT
#pragma once
// Smart lines: what the cat says instead of a voice line when smart lines are
// on. Three kinds take turns (the time of day, today's fact, the next calendar
// event); a kind with nothing to say is passed over.

#include "view/stage/Clock.h"
#include "view/stage/ViewState.h"

#include <QList>
#include <QString>

#include <optional>

namespace wumble {

// Local clock time of the instant t: "12:05 am", "1:07 pm".
QString fmtTime(const Clock& clock, qint64 t);

// The remark of the time line for a local hour 0..23.
QString flavor(int hour);

// "it is 3:07 pm. golden nap hours." for the instant now.
QString timeLine(const Clock& clock, qint64 now);

// Minutes from now until `when`, rounded to the nearest whole minute with
// halves toward positive infinity.
qint64 minutesUntil(qint64 when, qint64 now);

// The reminder for the first of `events` that started less than 5 minutes
// before now, or nothing when there is none.
std::optional<QString> eventLine(const QList<CalEvent>& events, const Clock& clock, qint64 now);

// The next smart line in rotation (kind 0 the time line, 1 the day fact, 2 the
// reminder; ViewState::smartKind is the kind to try first), with the rotation
// moved past it. Builds the reminder on every call, whichever kind is chosen.
std::optional<QString> smartLine(ViewState& s, const Clock& clock);

}  // namespace wumble
