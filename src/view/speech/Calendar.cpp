// SPDX-License-Identifier: MIT
#include "view/speech/Calendar.h"

#include "view/stage/Text.h"

#include <QDateTime>
#include <QStringMatcher>
#include <QTimeZone>

#include <algorithm>
#include <optional>

namespace wumble {

namespace {

// A hand-written scanner: no regular expressions. A backtracking matcher
// recurses or backtracks per character, which overflows the stack or turns
// quadratic on long lines; every loop below moves forward only.

bool isLineEnd(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\r' || u == u'\n' || u == 0x2028 || u == 0x2029;
}

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool digitsAt(QStringView s, qsizetype at, qsizetype n)
{
    if (at + n > s.size())
        return false;
    for (qsizetype i = at; i < at + n; ++i)
        if (!isDigit(s[i]))
            return false;
    return true;
}

int number(QStringView s, qsizetype at, qsizetype n)
{
    int v = 0;
    for (qsizetype i = at; i < at + n; ++i)
        v = v * 10 + (s[i].unicode() - u'0');
    return v;
}

// A needle and its Boyer-Moore table, built once.
struct Needle {
    QStringView text;
    QStringMatcher matcher;
    explicit Needle(QStringView t) : text(t), matcher(t) {}
    qsizetype in(QStringView s, qsizetype from) const { return matcher.indexIn(s, from); }
};

const Needle BEGIN_EVENT(u"BEGIN:VEVENT");
const Needle END_EVENT(u"END:VEVENT");
const Needle SUMMARY(u"SUMMARY");
const Needle DTSTART(u"DTSTART");

// Finds the properties called `name` in `body`, in order: the name followed
// by ":" or by ";", a parameter section of anything but ":", CR and LF, and
// ":". The parameter section ends at its first colon, even one inside quotes.
// For each, accept(valueStart) is asked with the index after that colon;
// returns the first accepted valueStart, or -1.
//
// The end of the last parameter section scanned is remembered: a later
// occurrence of the name whose section starts before that end stops at the
// same place, so no character is scanned twice and a line of
// "SUMMARY;SUMMARY;..." stays linear.
template <class Accept>
qsizetype findProperty(QStringView body, const Needle& name, Accept accept)
{
    const qsizetype nameLen = name.text.size();
    // Index of the first ':', CR or LF (or the end) at or after the start of
    // the last section scanned; sections start further right each time.
    qsizetype stopAt = -1;
    for (qsizetype p = name.in(body, 0); p >= 0; p = name.in(body, p + 1)) {
        const qsizetype after = p + nameLen;
        if (after >= body.size())
            break;
        qsizetype colon = -1;
        if (body[after] == u':') {
            colon = after;
        } else if (body[after] == u';') {
            const qsizetype from = after + 1;
            if (from > stopAt) {
                stopAt = from;
                while (stopAt < body.size() && body[stopAt] != u':' && body[stopAt] != u'\r'
                       && body[stopAt] != u'\n')
                    ++stopAt;
            }
            if (stopAt < body.size() && body[stopAt] == u':')
                colon = stopAt;
        }
        if (colon >= 0 && accept(colon + 1))
            return colon + 1;
    }
    return -1;
}

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar (year 0
// exists, as in ISO 8601); m is 1..12, d counts on past the month's end.
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + (d - 1);
}

// The device zone's offset from UTC at an instant. Asked of the zone itself:
// QDateTime in local time goes through mktime(), which picks a repeated hour
// by its daylight-saving flag and so gets a fold wrong where both sides carry
// the same flag (Asia/Almaty on 2024-03-01, Berlin in 1945 and 1947).
qint64 localOffsetMs(const QTimeZone& zone, qint64 utcMs)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::utc());
    if (!zone.isValid())
        return qint64(at.toLocalTime().offsetFromUtc()) * 1000;
    return qint64(zone.offsetFromUtc(at)) * 1000;
}

struct Start {
    qint64 wallMs;  // date and time counted as if in UTC
    bool utc;
};

// Reads YYYYMMDD[THHMMSS[Z]] at `at` (the eight digits are known to be there).
// Out-of-range fields carry over: month 13 is January next year, day 0 the
// last day of the month before, hour 24 the next midnight. Seconds are dropped.
Start readStart(QStringView s, qsizetype at)
{
    const qint64 year = number(s, at, 4);
    const qint64 month = number(s, at + 4, 2);
    const qint64 day = number(s, at + 6, 2);
    qint64 hour = 0, minute = 0;
    bool utc = false;
    if (at + 8 < s.size() && s[at + 8] == u'T' && digitsAt(s, at + 9, 6)) {
        hour = number(s, at + 9, 2);
        minute = number(s, at + 11, 2);
        utc = at + 15 < s.size() && s[at + 15] == u'Z';
    }
    // Months counted from year 0, so month 0 and 13 roll into the next year.
    const qint64 months = year * 12 + (month - 1);
    const qint64 y = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const qint64 m = months - y * 12 + 1;
    const qint64 minutes = daysFromCivil(y, m, day) * 1440 + hour * 60 + minute;
    return {minutes * 60000, utc};
}

std::optional<CalEvent> readEvent(QStringView body)
{
    // The first SUMMARY whose value has at least one character decides; a
    // blank one skips the block even if a later SUMMARY has text.
    const qsizetype sumAt = findProperty(body, SUMMARY, [&](qsizetype v) {
        return v < body.size() && !isLineEnd(body[v]);
    });
    if (sumAt < 0)
        return std::nullopt;
    qsizetype sumEnd = sumAt;
    while (sumEnd < body.size() && !isLineEnd(body[sumEnd]))
        ++sumEnd;
    QString sum = trimText(body.sliced(sumAt, sumEnd - sumAt));
    if (sum.isEmpty())
        return std::nullopt;

    const qsizetype startAt = findProperty(body, DTSTART, [&](qsizetype v) {
        return digitsAt(body, v, 8);
    });
    if (startAt < 0)
        return std::nullopt;
    const Start st = readStart(body, startAt);
    // A start with a TZID parameter but no "Z" is read in the device's zone.
    const qint64 when = st.utc ? st.wallMs : localWallToUtcMs(st.wallMs);
    return CalEvent{std::move(sum), when};
}

}  // namespace

qint64 localWallToUtcMs(qint64 wallMs)
{
    // Qt itself is no help here: QDateTime(date, time, Qt::LocalTime) in a gap
    // is invalid with a meaningless instant, and in a fold it yields whichever
    // occurrence mktime() picks, which differs between zones (the first in
    // Europe/Berlin, the second in America/New_York with Qt 6.4). So resolve it
    // from the offsets a day either side, assuming at most one change between.
    constexpr qint64 DAY = 86'400'000;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const qint64 before = localOffsetMs(zone, wallMs - DAY);
    const qint64 after = localOffsetMs(zone, wallMs + DAY);
    const qint64 tBefore = wallMs - before;
    if (before == after)
        return tBefore;
    const qint64 tAfter = wallMs - after;
    const bool okBefore = localOffsetMs(zone, tBefore) == before;
    const bool okAfter = localOffsetMs(zone, tAfter) == after;
    if (okBefore && okAfter)
        return std::min(tBefore, tAfter);  // the clocks went back: first occurrence
    if (okAfter)
        return tAfter;
    return tBefore;  // valid, or in the gap: the offset before the change
}

QList<CalEvent> parseICS(QStringView text)
{
    const Needle& begin = BEGIN_EVENT;
    const Needle& end = END_EVENT;

    QList<CalEvent> events;
    qsizetype b = begin.in(text, 0);
    while (b >= 0) {
        const qsizetype from = b + begin.text.size();
        const qsizetype next = begin.in(text, from);
        const QStringView piece = text.sliced(from, (next < 0 ? text.size() : next) - from);
        const qsizetype e = end.in(piece, 0);
        if (auto ev = readEvent(e < 0 ? piece : piece.first(e)))
            events.append(std::move(*ev));
        b = next;
    }
    return events;
}

QList<CalEvent> upcomingEvents(const QList<CalEvent>& events, qint64 now)
{
    QList<CalEvent> out;
    for (const CalEvent& e : events)
        if (e.when > now - EVENT_GRACE_MS && e.when < now + EVENT_AHEAD_MS)
            out.append(e);
    std::stable_sort(out.begin(), out.end(), [](const CalEvent& a, const CalEvent& b) { return a.when < b.when; });
    if (out.size() > MAX_NEXT_EVENTS)
        out.resize(MAX_NEXT_EVENTS);
    return out;
}

}  // namespace wumble
