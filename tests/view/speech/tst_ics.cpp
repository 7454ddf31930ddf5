// SPDX-License-Identifier: MIT
// Reading events from iCalendar text, and the trimming rules of summaries.
#include "support/ZoneScope.h"
#include "view/speech/Calendar.h"
#include "view/stage/Text.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>
#include <QtTest>

#include <algorithm>
#include <limits>

using namespace wumble;
using namespace wumble::test;

namespace {

const QByteArray BERLIN = "Europe/Berlin";
const QByteArray UTC = "UTC";
const QByteArray NEW_YORK = "America/New_York";

// One event as "summary @ start in UTC", for readable tables and failures.
QStringList show(const QList<CalEvent>& events)
{
    QStringList out;
    for (const CalEvent& e : events) {
        QString at = QDateTime::fromMSecsSinceEpoch(e.when, QTimeZone::utc()).toString(u"yyyy-MM-ddTHH:mm");
        // A start that is not on a whole minute must not pass for one that is: 09:00:59 shows as
        // "09:00+59000msZ", so a parser that kept the seconds would fail the row.
        if (e.when % 60000 != 0)
            at += QStringLiteral("+%1ms").arg(e.when % 60000);
        out << e.sum + QStringLiteral(" @ ") + at + u'Z';
    }
    return out;
}

// An event block with CRLF line ends.
QString vevent(const QStringList& lines)
{
    // An item may itself contain a line end and then counts as two lines; the start rows below use
    // this to put two DTSTART lines in one block.
    return QStringLiteral("BEGIN:VEVENT\r\n") + lines.join(QStringLiteral("\r\n"))
         + QStringLiteral("\r\nEND:VEVENT\r\n");
}

}  // namespace

class TstIcs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The zone rows below mean nothing without the zone database.
        ZoneScope z(BERLIN);
        const QDateTime jan(QDate(2024, 1, 15), QTime(12, 0), Qt::LocalTime);
        const QDateTime jul(QDate(2024, 7, 15), QTime(12, 0), Qt::LocalTime);
        // Both halves of the year are checked, because a fixed +01:00 would pass in January and
        // still spoil the summer and clock-change rows. A failure in initTestCase keeps QtTest
        // from running the other tests.
        if (jan.offsetFromUtc() != 3600 || jul.offsetFromUtc() != 7200)
            QFAIL("Europe/Berlin is not available: install tzdata");
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("events");

        // The Z makes this start the same instant in every zone, so the summary and block rows do
        // not depend on the zone they run in.
        const QString start = QStringLiteral("DTSTART:20240315T120000Z");
        const QString at = QStringLiteral(" @ 2024-03-15T12:00Z");

        // Summaries
        QTest::newRow("plain") << BERLIN << vevent({QStringLiteral("SUMMARY:Lunch"), start})
                               << QStringList{"Lunch" + at};
        QTest::newRow("LANGUAGE parameter")
            << BERLIN << vevent({QStringLiteral("SUMMARY;LANGUAGE=en:Standup"), start}) << QStringList{"Standup" + at};
        // Quotes have no meaning to the parser: the section ends at the first colon, the one
        // inside "cid:x", and the rest of the line becomes the summary.
        QTest::newRow("quoted parameter with a colon ends at that colon")
            << BERLIN << vevent({QStringLiteral("SUMMARY;ALTREP=\"cid:x\":Dentist"), start})
            << QStringList{"x\":Dentist" + at};
        // If the section could run over the line end, the colon before "no" would close it and
        // "no" would be the summary.
        QTest::newRow("parameter section stops at a line end")
            << BERLIN << vevent({QStringLiteral("SUMMARY;X=1"), QStringLiteral(":no"), QStringLiteral("SUMMARY:yes"), start})
            << QStringList{"yes" + at};
        // An empty value does not count as a match, so the search goes on to the next SUMMARY in
        // the block.
        QTest::newRow("empty SUMMARY, then a later one")
            << BERLIN << vevent({QStringLiteral("SUMMARY:"), QStringLiteral("SUMMARY:Real"), start})
            << QStringList{"Real" + at};
        // The body is cut at END:VEVENT first, so nothing follows the colon. Searching the uncut
        // text would give the summary "END:VEVENT".
        QTest::newRow("empty SUMMARY at the very end of the body")
            << BERLIN << QStringLiteral("BEGIN:VEVENT\r\n") + start + QStringLiteral("\r\nSUMMARY:END:VEVENT")
            << QStringList{};
        // Unlike the empty value above, three spaces are a match and end the search. Only then
        // does trimming leave nothing, which drops this block but not the one after it.
        QTest::newRow("all-space SUMMARY skips the block despite a later one")
            << BERLIN
            << vevent({QStringLiteral("SUMMARY:   "), QStringLiteral("SUMMARY:Real"), start})
                   + vevent({QStringLiteral("SUMMARY:Next"), start})
            << QStringList{"Next" + at};
        QTest::newRow("trimmed with the full trim set")
            << BERLIN << vevent({QString::fromUtf16(u"SUMMARY:\u00a0\u3000\t Tea for two \ufeff\u2003"), start})
            << QStringList{"Tea for two" + at};
        QTest::newRow("U+0085 is not trimmed")
            << BERLIN << vevent({QString::fromUtf16(u"SUMMARY:\u0085Tea"), start})
            << QStringList{QString::fromUtf16(u"\u0085Tea") + at};
        // A continuation line starts with a space; it is not joined to the line before it.
        QTest::newRow("folded summary keeps its first line")
            << BERLIN << vevent({QStringLiteral("SUMMARY:Long meeting"), QStringLiteral("  about things"), start})
            << QStringList{"Long meeting" + at};
        QTest::newRow("U+2028 ends a line")
            << BERLIN << vevent({QString::fromUtf16(u"SUMMARY:Lunch\u2028") + start})
            << QStringList{"Lunch" + at};
        // The value stops before it begins, so this acts like the empty SUMMARY above and the
        // search finds the second name, though no CRLF stands between them.
        QTest::newRow("U+2029 right after the colon is an empty value")
            << BERLIN << vevent({QString::fromUtf16(u"SUMMARY:\u2029SUMMARY:Tea"), start})
            << QStringList{"Tea" + at};
        QTest::newRow("escapes are kept")
            << BERLIN << vevent({QStringLiteral("SUMMARY:Eggs\\, ham \"and\" spam"), start})
            << QStringList{"Eggs\\, ham \"and\" spam" + at};
        // The name is searched for anywhere in the body, not only at the start of a line.
        QTest::newRow("name inside another property name")
            << BERLIN << vevent({QStringLiteral("X-SUMMARY:Inner"), start}) << QStringList{"Inner" + at};

        // Blocks
        QTest::newRow("lower-case block name")
            << BERLIN << QStringLiteral("begin:vevent\r\nSUMMARY:A\r\n") + start + QStringLiteral("\r\nend:vevent\r\n")
            << QStringList{};
        // The first block has a start but no summary, the second a summary but no start; each
        // lacks one half because names are matched by case.
        QTest::newRow("lower-case property names")
            << BERLIN << vevent({QStringLiteral("summary:A"), start}) + vevent({QStringLiteral("SUMMARY:B"), QStringLiteral("dtstart:20240315T120000Z")})
            << QStringList{};
        // The next BEGIN:VEVENT closes the open block, which has no start of its own and is
        // dropped. Reading on to the first END:VEVENT would give "Open" with the other block's
        // start.
        QTest::newRow("missing END:VEVENT runs on to the next block")
            << BERLIN
            << QStringLiteral("BEGIN:VEVENT\r\nSUMMARY:Open\r\n") + vevent({QStringLiteral("SUMMARY:Closed"), start})
            << QStringList{"Closed" + at};
        QTest::newRow("missing END:VEVENT runs on to the end of the text")
            << BERLIN << QStringLiteral("BEGIN:VEVENT\r\nSUMMARY:Open\r\n") + start << QStringList{"Open" + at};
        QTest::newRow("nothing after END:VEVENT belongs to the block")
            << BERLIN << vevent({QStringLiteral("SUMMARY:Cut")}) + start + QStringLiteral("\r\n") << QStringList{};
        QTest::newRow("text before the first block is not read")
            << BERLIN << QStringLiteral("BEGIN:VCALENDAR\r\nSUMMARY:Cal\r\n") + start + QStringLiteral("\r\nBEGIN:VEVENT\r\nEND:VEVENT\r\n")
            << QStringList{};
        // Only END:VEVENT closes the block; END:VALARM does not, so the start after it is still
        // found.
        QTest::newRow("nested VALARM is part of the body")
            << BERLIN
            << vevent({QStringLiteral("SUMMARY:Meeting"), QStringLiteral("BEGIN:VALARM"), QStringLiteral("TRIGGER:-PT15M"),
                       QStringLiteral("END:VALARM"), start})
            << QStringList{"Meeting" + at};
        // Nesting is not tracked: the first non-empty SUMMARY in the body wins, whichever
        // component it belongs to.
        QTest::newRow("a VALARM summary before the event's is taken")
            << BERLIN
            << vevent({QStringLiteral("BEGIN:VALARM"), QStringLiteral("ACTION:EMAIL"), QStringLiteral("SUMMARY:Alarm"),
                       QStringLiteral("END:VALARM"), QStringLiteral("SUMMARY:Meeting"), start})
            << QStringList{"Alarm" + at};
        // The parser leaves sorting to its caller, so the later event stays first here.
        QTest::newRow("text order, not time order")
            << UTC
            << vevent({QStringLiteral("SUMMARY:Late"), QStringLiteral("DTSTART:20240316T090000Z")})
                   + vevent({QStringLiteral("SUMMARY:Early"), QStringLiteral("DTSTART:20240315T090000Z")})
            << QStringList{"Late @ 2024-03-16T09:00Z", "Early @ 2024-03-15T09:00Z"};
        QTest::newRow("no summary") << BERLIN << vevent({start}) << QStringList{};
        QTest::newRow("no start") << BERLIN << vevent({QStringLiteral("SUMMARY:A")}) << QStringList{};
        QTest::newRow("empty text") << BERLIN << QString() << QStringList{};

        // Start forms
        auto dt = [](const char* zone, const char* dtstart, const char* when) {
            // A row name should fit on one line of the test log, so a line end inside the start is
            // shown as " / ". A null "when" means that no event is expected.
            QTest::addRow("%s in %s", QByteArray(dtstart).replace("\r\n", " / ").constData(), zone)
                << QByteArray(zone) << vevent({QStringLiteral("SUMMARY:E"), QString::fromLatin1(dtstart)})
                << (when ? QStringList{QStringLiteral("E @ ") + QString::fromLatin1(when)} : QStringList{});
        };
        dt("Europe/Berlin", "DTSTART:20240315T120000Z", "2024-03-15T12:00Z");
        dt("UTC", "DTSTART:20240315T120000Z", "2024-03-15T12:00Z");
        // Without the Z the time is local: 12:00 is 11:00Z in winter at +01:00, and 10:00Z in the
        // July row below at +02:00.
        dt("Europe/Berlin", "DTSTART:20240315T120000", "2024-03-15T11:00Z");
        dt("Europe/Berlin", "DTSTART:20240715T120000", "2024-07-15T10:00Z");
        dt("UTC", "DTSTART:20240315T120000", "2024-03-15T12:00Z");
        // A date alone means local midnight, which in Berlin is 23:00Z on the day before.
        dt("Europe/Berlin", "DTSTART;VALUE=DATE:20240315", "2024-03-14T23:00Z");
        dt("UTC", "DTSTART;VALUE=DATE:20240315", "2024-03-15T00:00Z");
        // TZID is skipped like any other parameter and 09:00 is read in the current zone: 08:00Z
        // in Berlin and 09:00Z in UTC, where New York time would give 13:00Z.
        dt("Europe/Berlin", "DTSTART;TZID=America/New_York:20240315T090000", "2024-03-15T08:00Z");
        dt("UTC", "DTSTART;TZID=America/New_York:20240315T090000", "2024-03-15T09:00Z");
        dt("UTC", "DTSTART:20240315T12Z", "2024-03-15T00:00Z");       // "T12" too short: date only
        // Five digits are not enough for a time either; it takes six, and anything shorter leaves
        // the date alone.
        dt("UTC", "DTSTART:20240315T12000Z", "2024-03-15T00:00Z");
        dt("UTC", "DTSTART:20240315T090059Z", "2024-03-15T09:00Z");   // seconds dropped
        dt("UTC", "DTSTART:20240315T120000Zjunk", "2024-03-15T12:00Z");
        dt("UTC", "DTSTART:20240315X", "2024-03-15T00:00Z");
        dt("UTC", "DTSTART:2024031", nullptr);                          // seven digits
        // The date needs eight digits in a row, and here the first dash comes after four.
        dt("UTC", "DTSTART:2024-03-15", nullptr);
        dt("UTC", "DTSTART:TZ\r\nDTSTART:20240315T120000Z", "2024-03-15T12:00Z");  // the search goes on
        dt("UTC", "DTSTART;X=\"a:b\":20240315", nullptr);               // value "b\":..." has no digits
        // Out-of-range fields carry over
        dt("UTC", "DTSTART:20241301T100000Z", "2025-01-01T10:00Z");    // month 13
        dt("UTC", "DTSTART:20240001T100000Z", "2023-12-01T10:00Z");    // month 0
        dt("UTC", "DTSTART:20240300T100000Z", "2024-02-29T10:00Z");    // day 0, leap year
        dt("UTC", "DTSTART:20230300T100000Z", "2023-02-28T10:00Z");
        dt("UTC", "DTSTART:20240132T100000Z", "2024-02-01T10:00Z");
        dt("UTC", "DTSTART:20241231T240000Z", "2025-01-01T00:00Z");    // hour 24
        dt("UTC", "DTSTART:20240315T236000Z", "2024-03-16T00:00Z");    // minute 60
        // Month 99 of 2024 is March 2032, and day 99 of that is 7 June. 99 hours add four days and
        // three hours, 99 minutes add 1:39, which makes 11 June 04:39.
        dt("UTC", "DTSTART:20249999T999900Z", "2032-06-11T04:39Z");
        dt("Europe/Berlin", "DTSTART:20240315T240000", "2024-03-15T23:00Z");
        dt("Europe/Berlin", "DTSTART:20241300", "2024-12-30T23:00Z");  // month 13, day 0: 31 Dec 2024
        // Local times the clocks skip or pass twice
        dt("Europe/Berlin", "DTSTART:20240331T023000", "2024-03-31T01:30Z");  // gap: 03:30 CEST
        dt("Europe/Berlin", "DTSTART:20240331T030000", "2024-03-31T01:00Z");
        // 02:30 comes at 00:30Z in summer time and again at 01:30Z in winter time; the earlier one
        // is taken.
        dt("Europe/Berlin", "DTSTART:20241027T023000", "2024-10-27T00:30Z");  // fold: the first 02:30
        dt("Europe/Berlin", "DTSTART:20241027T033000", "2024-10-27T02:30Z");
        // The carry comes before the zone is applied: this is 31 March 00:00, two hours before the
        // jump and still at +01:00.
        dt("Europe/Berlin", "DTSTART:20240330T240000", "2024-03-30T23:00Z");  // 24:00 on the gap night
        dt("America/New_York", "DTSTART:20240310T023000", "2024-03-10T07:30Z");  // gap: 03:30 EDT
        dt("America/New_York", "DTSTART:20241103T013000", "2024-11-03T05:30Z");  // fold: the first 01:30
        // Folds where both sides are standard time, or both summer time: still the first.
        dt("Asia/Almaty", "DTSTART:20240229T233000", "2024-02-29T17:30Z");      // +06 then +05
        dt("Asia/Almaty", "DTSTART:20240301T003000", "2024-02-29T19:30Z");      // after the fold
        dt("Europe/Volgograd", "DTSTART:20201227T013000", "2020-12-26T21:30Z");  // +04 then +03
        dt("Europe/Berlin", "DTSTART:19450924T023000", "1945-09-23T23:30Z");     // +03 then +02, both summer
        dt("Europe/Berlin", "DTSTART:19470629T023000", "1947-06-28T23:30Z");
        dt("Europe/Berlin", "DTSTART:19470511T033000", "1947-05-11T01:30Z");     // gap: 04:30 at +03
    }

    void parse()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        QFETCH(QStringList, events);
        // Set before parsing, since starts without a Z are read in this zone, and kept until the
        // comparison is done.
        ZoneScope z(zone);
        QCOMPARE(show(parseICS(text)), events);
    }

    // A long line must neither overflow the stack nor take quadratic time
    // (for the time, see longLinesScaleLinearly below).
    void longLines()
    {
        ZoneScope z(UTC);
        const QString start = QStringLiteral("\r\nDTSTART:20240315T120000Z\r\n");
        const QString big(1 << 20, u'x');
        QCOMPARE(show(parseICS(QStringLiteral("BEGIN:VEVENT\r\nSUMMARY:") + big + start)),
                 QStringList{big + " @ 2024-03-15T12:00Z"});

        // Many names sharing one parameter section that never ends in ":".
        const QString names = QStringLiteral("SUMMARY;").repeated(200000);
        // Every name on the long line fails for want of a colon before the line end, and the
        // parser must then still find the one on the next line.
        QCOMPARE(show(parseICS(QStringLiteral("BEGIN:VEVENT\r\n") + names + QStringLiteral("\r\nSUMMARY;A=1:ok") + start)),
                 QStringList{"ok @ 2024-03-15T12:00Z"});
        // Here all the names reach the same colon, and the value "x" has no digits, so each of
        // them fails. The date on the next line is used, at midnight.
        QCOMPARE(show(parseICS(QStringLiteral("BEGIN:VEVENT\r\nSUMMARY:s\r\n") + QStringLiteral("DTSTART;").repeated(200000)
                               + QStringLiteral(":x\r\nDTSTART:20240315"))),
                 QStringList{"s @ 2024-03-15T00:00Z"});
    }

    // Ten times the input must take less than twenty times as long: a
    // scanner that goes back over a line takes about a hundred times as long.
    // Only a ratio of two timings in the same run, so the machine's speed does
    // not matter; the best of up to five runs each keeps other load out.
    void longLinesScaleLinearly_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("unit");  // repeated n times
        QTest::addColumn<QString>("tail");
        const QString start = QStringLiteral("\r\nDTSTART:20240315T120000Z\r\n");
        // The unit is eight characters long in all three rows, so equal repeat counts mean equal
        // input sizes: about 32,000 and 320,000 characters.
        QTest::newRow("one long summary") << QStringLiteral("BEGIN:VEVENT\r\nSUMMARY:") << QStringLiteral("xxxxxxxx")
                                          << start;
        QTest::newRow("names sharing a parameter section")
            << QStringLiteral("BEGIN:VEVENT\r\n") << QStringLiteral("SUMMARY;")
            << QStringLiteral("\r\nSUMMARY;A=1:ok") + start;
        QTest::newRow("starts sharing a parameter section")
            << QStringLiteral("BEGIN:VEVENT\r\nSUMMARY:s\r\n") << QStringLiteral("DTSTART;")
            << QStringLiteral(":x\r\nDTSTART:20240315");
    }
    void longLinesScaleLinearly()
    {
        QFETCH(QString, head);
        QFETCH(QString, unit);
        QFETCH(QString, tail);
        ZoneScope z(UTC);
        // Small enough that both inputs stay in the processor's caches.
        constexpr int n = 4000;
        const QString small = head + unit.repeated(n) + tail;
        const QString large = head + unit.repeated(10 * n) + tail;
        // Starts at the maximum so that the first timing always replaces it.
        qint64 smallNs = std::numeric_limits<qint64>::max();
        qint64 largeNs = smallNs;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            const QList<CalEvent> a = parseICS(small);
            smallNs = std::min(smallNs, t.nsecsElapsed());
            t.restart();
            const QList<CalEvent> b = parseICS(large);
            largeNs = std::min(largeNs, t.nsecsElapsed());
            QCOMPARE(a.size(), 1);
            QCOMPARE(b.size(), 1);
            // Stops at the first round that meets the limit, so the further rounds run only when a
            // timing was disturbed or the parser really is too slow.
            if (largeNs < 20 * smallNs)
                break;
        }
        QVERIFY2(largeNs < 20 * smallNs,
                 qPrintable(QStringLiteral("%1 ns for %2 units, %3 ns for ten times as many")
                                .arg(smallNs)
                                .arg(n)
                                .arg(largeNs)));
    }

    void trim_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("empty") << QString() << QString();
        // Nothing is left to stop the trim from either end, so the two ends must not pass each
        // other. QCOMPARE takes a null and an empty string as equal.
        QTest::newRow("only spaces") << QString::fromUtf16(u" \t\v\f\r\n\u00a0\ufeff\u2028\u2029") << QString();
        QTest::newRow("every Zs") << QString::fromUtf16(u"\u1680\u2000\u2005\u200a\u202f\u205f\u3000x\u3000") << QStringLiteral("x");
        QTest::newRow("inside kept") << QStringLiteral("  a \t b  ") << QStringLiteral("a \t b");
        // QString::trimmed() would strip this character and would leave U+FEFF, which the "only
        // spaces" row wants gone, so it cannot stand in for trimText().
        QTest::newRow("U+0085 kept") << QString::fromUtf16(u"\u0085a\u0085") << QString::fromUtf16(u"\u0085a\u0085");
        QTest::newRow("zero-width space kept") << QString::fromUtf16(u"\u200ba\u200b") << QString::fromUtf16(u"\u200ba\u200b");
        QTest::newRow("U+180E kept") << QString::fromUtf16(u"\u180ea") << QString::fromUtf16(u"\u180ea");
        // The literal is in two pieces because "a" is a hex digit and would otherwise become part
        // of the \x escape.
        QTest::newRow("other control kept") << QStringLiteral("\x1f" "a") << QStringLiteral("\x1f" "a");
    }

    void trim()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(trimText(in), out);
    }
};

// Parsing and trimming draw nothing, so a core application without a GUI is enough here.
QTEST_GUILESS_MAIN(TstIcs)
#include "tst_ics.moc"
