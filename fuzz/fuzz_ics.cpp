// SPDX-License-Identifier: MIT
// Fuzzes parseICS: no crash, no memory error, no undefined behaviour, and the
// same events as a direct reading of the rules with regular expressions (fine
// as an oracle on the fuzzer's short inputs, too slow and deep for real ones).
// Runs under TZ=UTC and under a zone with clock changes; there a local start
// is read from the zone's list of transitions, another way than the reader's.
#include "view/speech/Calendar.h"
#include "view/stage/Text.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace wumble;

namespace {

qint64 offsetAt(const QTimeZone& zone, qint64 utcMs)
{
    return qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::utc()))) * 1000;
}

// The instant a local wall-clock reading (counted as if in UTC) stands for:
// the first instant that shows it; in a gap, the reading taken with the
// offset in force before the gap.
qint64 localToUtc(qint64 wall)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    constexpr qint64 DAY = 86'400'000;
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(wall - 2 * DAY, QTimeZone::utc());
    const QDateTime to = QDateTime::fromMSecsSinceEpoch(wall + 2 * DAY, QTimeZone::utc());
    const QTimeZone::OffsetDataList changes = zone.transitions(from, to);
    QList<qint64> offsets{offsetAt(zone, wall - 2 * DAY)};
    for (const QTimeZone::OffsetData& c : changes)
        offsets << qint64(c.offsetFromUtc) * 1000;
    std::optional<qint64> first;
    for (const qint64 o : offsets)
        if (offsetAt(zone, wall - o) == o && (!first || wall - o < *first))
            first = wall - o;
    if (first)
        return *first;
    for (const QTimeZone::OffsetData& c : changes) {
        const qint64 at = c.atUtc.toMSecsSinceEpoch();
        const qint64 before = offsetAt(zone, at - 1);
        if (at + before <= wall && wall < at + qint64(c.offsetFromUtc) * 1000)
            return wall - before;
    }
    std::fprintf(stderr, "no instant for the local reading %lld\n", (long long)wall);
    std::abort();
}

QList<CalEvent> reference(const QString& text)
{
    static const QRegularExpression summaryRe(
        QStringLiteral("SUMMARY(?:;[^:\\r\\n]*)?:([^\\r\\n\\x{2028}\\x{2029}]+)"));
    static const QRegularExpression startRe(
        QStringLiteral("DTSTART(?:;[^:\\r\\n]*)?:([0-9]{4})([0-9]{2})([0-9]{2})(?:T([0-9]{2})([0-9]{2})[0-9]{2}(Z)?)?"));

    QList<CalEvent> out;
    QStringList pieces = text.split(QStringLiteral("BEGIN:VEVENT"));
    pieces.removeFirst();
    for (const QString& piece : pieces) {
        const QString body = piece.left(piece.indexOf(QStringLiteral("END:VEVENT")));
        const QRegularExpressionMatch sm = summaryRe.match(body);
        const QRegularExpressionMatch dm = startRe.match(body);
        if (!sm.hasMatch() || !dm.hasMatch())
            continue;
        const QString sum = trimText(sm.captured(1));
        if (sum.isEmpty())
            continue;
        const int y = dm.captured(1).toInt();
        // Qt counts 1 BC as year -1; the calendar's year 0 is that year.
        QDate d = QDate(y == 0 ? -1 : y, 1, 1).addMonths(dm.captured(2).toInt() - 1).addDays(dm.captured(3).toInt() - 1);
        const qint64 secs = dm.hasCaptured(4) ? dm.captured(4).toInt() * 3600 + dm.captured(5).toInt() * 60 : 0;
        const qint64 wall = QDateTime(d, QTime(0, 0), QTimeZone::utc()).addSecs(secs).toMSecsSinceEpoch();
        out.append({sum, dm.hasCaptured(6) ? wall : localToUtc(wall)});
    }
    return out;
}

[[noreturn]] void fail(const char* what, const QString& text)
{
    std::fprintf(stderr, "%s\ninput: %s\n", what, qPrintable(text));
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<CalEvent> events = parseICS(text);
    static const bool utc = qgetenv("TZ") == "UTC";
    for (const CalEvent& e : events) {
        if (e.sum.isEmpty() || trimText(e.sum) != e.sum)
            fail("summary empty or not trimmed", text);
        for (QChar c : e.sum)
            if (c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029))
                fail("line end inside a summary", text);
        // (Elsewhere old local mean times are not whole minutes off UTC.)
        if (utc && e.when % 60000 != 0)
            fail("start not on a whole minute", text);
    }
    const QList<CalEvent> expected = reference(text);
    if (events != expected) {
        for (const CalEvent& e : events)
            std::fprintf(stderr, "got      %s @ %lld\n", qPrintable(e.sum), (long long)e.when);
        for (const CalEvent& e : expected)
            std::fprintf(stderr, "expected %s @ %lld\n", qPrintable(e.sum), (long long)e.when);
        fail("differs from the reference reading", text);
    }
    return 0;
}
