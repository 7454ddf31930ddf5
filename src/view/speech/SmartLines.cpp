// SPDX-License-Identifier: MIT
#include "view/speech/SmartLines.h"

#include <array>

namespace wumble {

namespace {

constexpr qint64 MINUTE_MS = 60000;
// An event that started this long ago is still announced ("is now").
constexpr qint64 EVENT_GRACE_MS = 5 * MINUTE_MS;
// From this many minutes ahead an event is announced as "tomorrow at".
constexpr qint64 TOMORROW_MINS = 720;

// Floor division for a positive divisor.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

QString fmtTime(const Clock& clock, qint64 t)
{
    const LocalTime lt = clock.local(t);
    const int h12 = lt.hour % 12 == 0 ? 12 : lt.hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(h12)
        .arg(lt.minute, 2, 10, QLatin1Char('0'))
        .arg(lt.hour < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

QString flavor(int hour)
{
    if (hour < 6)
        return QStringLiteral("why are we awake?");
    if (hour < 12)
        return QStringLiteral("morning stretch time.");
    if (hour < 15)
        return QStringLiteral("prime nap hours.");
    if (hour < 19)
        return QStringLiteral("golden nap hours.");
    return QStringLiteral("evening zoomies soon.");
}

QString timeLine(const Clock& clock, qint64 now)
{
    return QStringLiteral("it is ") + fmtTime(clock, now) + QStringLiteral(". ") + flavor(clock.local(now).hour);
}

qint64 minutesUntil(qint64 when, qint64 now)
{
    // round(d / 60000) with halves up, in integers: floor((2d + 60000) / 120000).
    // Exact for every millisecond difference, where floor(x + 0.5) on doubles
    // can tip a value just below a half over it.
    const qint64 d = when - now;
    return floorDiv(2 * d + MINUTE_MS, 2 * MINUTE_MS);
}

std::optional<QString> eventLine(const QList<CalEvent>& events, const Clock& clock, qint64 now)
{
    const CalEvent* ev = nullptr;
    for (const CalEvent& e : events) {
        if (e.when > now - EVENT_GRACE_MS) {
            ev = &e;
            break;
        }
    }
    if (!ev)
        return std::nullopt;

    const qint64 mins = minutesUntil(ev->when, now);
    QString timing;
    if (mins < 1)
        timing = QStringLiteral("is now");
    else if (mins < 60)
        timing = QStringLiteral("in %1 min").arg(mins);
    else if (mins < TOMORROW_MINS)
        timing = QStringLiteral("at ") + fmtTime(clock, ev->when);
    else
        timing = QStringLiteral("tomorrow at ") + fmtTime(clock, ev->when);

    return QLatin1Char('"') + ev->sum + QStringLiteral("\" ") + timing + QStringLiteral(". do not forget.");
}

std::optional<QString> smartLine(ViewState& s, const Clock& clock)
{
    const qint64 now = clock.nowMs();
    const std::array<std::optional<QString>, 3> offers = {
        timeLine(clock, now),
        (s.dayFact && !s.dayFact->isEmpty()) ? s.dayFact : std::nullopt,
        eventLine(s.nextEvents, clock, now),
    };
    const int first = ((s.smartKind % 3) + 3) % 3;
    for (int i = 0; i < 3; ++i) {
        const int k = (first + i) % 3;
        if (offers[k]) {
            s.smartKind = (first + i + 1) % 3;
            return offers[k];
        }
    }
    return std::nullopt;
}

}  // namespace wumble
