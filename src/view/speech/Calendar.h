// SPDX-License-Identifier: MIT
#pragma once
// Calendar reminders: a minimal iCalendar reader (summary and start of each
// event, nothing else) and the choice of the upcoming events.

#include "view/stage/ViewState.h"

#include <QList>
#include <QStringView>

namespace wumble {

// Events start at most this long ago and less than this far ahead to count.
inline constexpr qint64 EVENT_GRACE_MS = 5 * 60000;
inline constexpr qint64 EVENT_AHEAD_MS = 48 * 3600000LL;
inline constexpr int MAX_NEXT_EVENTS = 3;

// The events of an iCalendar text, in the order in which they stand in it.
// Each "BEGIN:VEVENT" starts a block whose body runs to the first
// "END:VEVENT" after it (or to the next block or the end of the text). A block
// counts when its first non-empty SUMMARY value is not blank after trimming
// and it has a DTSTART with a date. Folded lines are not joined, escapes are
// not undone, recurrence and every other property are ignored. Runs in time
// linear in the text, with constant stack. Never fails.
QList<CalEvent> parseICS(QStringView text);

// The instant of a local wall-clock time in the process's time zone; both are
// milliseconds, the wall time counted as if it were UTC. A time that the
// clocks skip (spring forward) is read with the offset in force before the
// change, so it lands as many minutes after the change as it lies after the
// skipped hour's start (02:30 in a 02:00-03:00 gap becomes 03:30). A time that
// occurs twice (clocks going back) is its first occurrence.
qint64 localWallToUtcMs(qint64 wallMs);

// Of `events`, those starting strictly after now - 5 min and strictly before
// now + 48 h, earliest first (a stable sort keeps the text order of equal
// starts), at most three.
QList<CalEvent> upcomingEvents(const QList<CalEvent>& events, qint64 now);

}  // namespace wumble
