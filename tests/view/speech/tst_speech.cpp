// SPDX-License-Identifier: MIT
// The bubble's timing, the chatter chain and its random draws, and the smart
// lines. Local time is UTC here (set before the application starts), so the
// instants below read as their UTC clock times.
#include "support/FakeBridge.h"
#include "support/FakeTime.h"
#include "view/PetCore.h"
#include "view/settings/SettingsStore.h"
#include "view/speech/Chatter.h"
#include "view/speech/Phrases.h"
#include "view/speech/SmartLines.h"

#include <QGuiApplication>
#include <QtTest>

#include <ctime>

using namespace wumble;
using namespace wumble::test;

namespace {

// Drives the pet's speech on a fake clock and scripted random numbers, and checks what the bubble
// shows, when it hides and when the next line comes. The bubble and chatter tests build a Rig,
// whose hooks record shows and hides, then push draws, call the core and step time to one
// millisecond before and onto a deadline. The smart line tests call the free functions directly
// with a ViewState or an event list. Both rest on local time being UTC, which main sets before the
// application exists. A slot ending in _data fills the rows for the slot it is named after.
constexpr qint64 MIN = 60000;
constexpr qint64 HOUR = 60 * MIN;

// Builds the instant from UTC parts explicitly, so the result does not depend on the process's
// zone. It reads back as the same wall-clock time because main sets that zone to UTC.
qint64 at(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toMSecsSinceEpoch();
}

// The core with fake time, and the bubble as the window would show it.
struct Rig {
    // Declared ahead of core because core is built from references to time, rng, store and bridge.
    // Members are destroyed in reverse order, so core also goes first.
    FakeTime time{at(2024, 3, 7, 15, 7)};
    ScriptedRandom rng;
    MemoryStore store;
    FakeBridge bridge;  // never answers: no test reaches the network
    // The one FakeTime is passed in two places, so a single advance() moves both the time the core
    // reads and the timers it has set.
    PetCore core{time, rng, time, store, &bridge};
    QStringList shown;  // every text shown, in order
    // Counted apart from visible, so a second hide of a bubble already hidden still shows up in a
    // test.
    int hides = 0;
    bool visible = false;

    Rig()
    {
        // Both hooks capture this, so a Rig has to stay where it was built; a copy's hooks would
        // still write into the first one.
        core.hooks().showBubbleText = [this](const QString& t) {
            shown << t;
            visible = true;
        };
        core.hooks().hideBubble = [this] {
            ++hides;
            visible = false;
        };
        // Speech without start-up: no tick drawing random numbers in between.
        core.state().PHRASES = DEFAULT_PHRASES();
    }
};

// A clock whose local time runs `offset` ahead of UTC, to show that the lines
// read local time and not UTC.
struct ZoneClock final : Clock {
    // An unshifted UTC instant. Differences between instants therefore do not depend on offset,
    // which enters only in local().
    qint64 now = 0;
    qint64 offset = 0;
    qint64 nowMs() const override { return now; }
    qint64 steadyMs() const override { return 0; }
    // Shifts the instant and lets the base class split it in the process's zone, which is UTC
    // here. With an offset of 5 h 30 min, 10:00 UTC comes out as 15:30.
    LocalTime local(qint64 ms) const override { return Clock::local(ms + offset); }
};

// Turns a missing line into visible text, so that a failed comparison prints something readable
// and "no line" cannot pass for a line with empty text.
QString show(const std::optional<QString>& line)
{
    return line ? *line : QStringLiteral("<nothing>");
}

// The time line at the instant a Rig starts with. It matches only while the fake clock is still
// within 15:07, so tests use it for lines spoken before time moves on.
const QString TIME_AT_1507 = QStringLiteral("it is 3:07 pm. golden nap hours.");

}  // namespace

// Qt Test runs the private slots, once per row where a _data slot exists. Tests keep their state
// in locals, so no slot depends on another having run.
class TstSpeech : public QObject {
    Q_OBJECT
private slots:
    // --- the bubble ---------------------------------------------------------

    void latestBubbleWins_data()
    {
        // Values streamed into a row must match these columns in order and exact type, which is
        // why the numbers below are wrapped in qint64().
        QTest::addColumn<QString>("first");
        QTest::addColumn<qint64>("firstMs");
        QTest::addColumn<qint64>("gap");
        QTest::addColumn<QString>("second");
        QTest::addColumn<qint64>("secondMs");
        // The first bubble would end at 4000, while the second, shown at 3000, ends at 4200. A
        // leftover first timer would hide the purr 200 ms early.
        QTest::newRow("voice line cut short by a purr") << "mew!" << qint64(4000) << qint64(3000) << "purrrr..."
                                                        << qint64(1200);
        // Here the first bubble's end, 6500, lies after the second's, 1000 + 1200 = 2200. A
        // leftover timer would show up as a second hide during the last long wait.
        QTest::newRow("smart line cut short by a purr") << TIME_AT_1507 << qint64(6500) << qint64(1000)
                                                        << "purrrr..." << qint64(1200);
        // Equal text must still restart the time: the hide moves from 4000 to 3000 + 4000 = 7000.
        QTest::newRow("same text twice") << "mew!" << qint64(4000) << qint64(3000) << "mew!" << qint64(4000);
        QTest::newRow("short then long") << "a" << qint64(1000) << qint64(500) << "b" << qint64(6500);
    }
    void latestBubbleWins()
    {
        QFETCH(QString, first);
        QFETCH(qint64, firstMs);
        QFETCH(qint64, gap);
        QFETCH(QString, second);
        QFETCH(qint64, secondMs);
        Rig r;
        r.core.showBubble(first, firstMs);
        QVERIFY(r.visible);
        // In the rows above the gap is shorter than firstMs, so the first bubble is still up when
        // the second replaces it.
        r.time.advance(gap);
        r.core.showBubble(second, secondMs);
        QCOMPARE(r.shown, QStringList({first, second}));
        QVERIFY(r.visible);

        // The first call's time passes without effect; the second's hides.
        r.time.advance(secondMs - 1);
        QVERIFY(r.visible);
        QCOMPARE(r.hides, 0);
        r.time.advance(1);
        QVERIFY(!r.visible);
        QCOMPARE(r.hides, 1);
        // The id goes back to 0 once the hide has run, so the state no longer refers to a timer
        // that has fired.
        QCOMPARE(r.core.state().bubbleTid, Scheduler::Id(0));

        // Nothing brings it back or hides it again.
        r.time.advance(60000);
        QCOMPARE(r.hides, 1);
        QCOMPARE(r.shown.size(), 2);
        // Holds because the Rig was not started: start() would leave timers of its own pending.
        QCOMPARE(r.time.pendingTimers(), 0);
    }

    // --- the chatter --------------------------------------------------------

    void chatterRunsFromStartUp()
    {
        Rig r;
        r.core.start();
        // Set before the first line falls due at 5000 ms. With smart lines off, speaking draws
        // just a phrase and a gap.
        r.core.state().SMART_ON = false;  // voice lines only
        // Every draw 0.5: no blinks, phrase 5, gaps of 15000 + 12500.
        r.time.advance(4999);
        QVERIFY(r.shown.isEmpty());
        r.time.advance(1);
        // A draw of 0.5 over ten phrases gives 0.5 * 10 = 5, counted from 0.
        QCOMPARE(r.shown, QStringList{QStringLiteral("the sun spot is mine.")});
        r.time.advance(4000);  // shown for 4000 ms
        QVERIFY(!r.visible);
        // The gap runs from the moment the line was shown, not from its hide, so the 4000 ms
        // already passed are taken off.
        r.time.advance(27500 - 4000 - 1);
        QCOMPARE(r.shown.size(), 1);
        r.time.advance(1);
        QCOMPARE(r.shown.size(), 2);
        // The second line has set up a third by itself: the chain goes on without another call
        // from outside.
        r.time.advance(27500);
        QCOMPARE(r.shown.size(), 3);
    }

    void chatterGap_data()
    {
        // The gap is 15000 plus the whole part of u * 25000, so it runs from 15000 to 39999 ms.
        QTest::addColumn<double>("u");
        QTest::addColumn<qint64>("gap");
        QTest::newRow("u 0") << 0.0 << qint64(15000);
        // 0.00003 * 25000 = 0.75, which is cut to 0.
        QTest::newRow("fraction of a ms dropped") << 0.00003 << qint64(15000);
        QTest::newRow("u 0.5") << 0.5 << qint64(27500);
        // 0.99998 * 25000 = 24999.5. Rounding to nearest would give 40000, one past the range.
        QTest::newRow("just under 39999.5") << 0.99998 << qint64(39999);
        QTest::newRow("largest u") << std::nextafter(1.0, 0.0) << qint64(39999);
    }
    void chatterGap()
    {
        QFETCH(double, u);
        QFETCH(qint64, gap);
        ScriptedRandom rng{u};
        // The qualifier is needed: inside the class the slot of the same name hides the free
        // function.
        QCOMPARE(wumble::chatterGap(rng), gap);
        // The scripts in the speak tests line up with their meaning only if a gap takes exactly
        // one number.
        QCOMPARE(rng.draws, 1);
    }

    // Which numbers one speak draws, in which order, and what they choose.
    void speakDraws_data()
    {
        QTest::addColumn<bool>("smartOn");
        // Numbers in the order speak takes them: the smart choice if smart lines are on, the
        // phrase if a voice line is spoken, then the gap.
        QTest::addColumn<QList<double>>("script");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<qint64>("gap");
        QTest::addColumn<int>("draws");
        // 0.44 is below the 0.45 limit, so the smart line is taken and no phrase is drawn. The gap
        // is 15000 + 0.2 * 25000 = 20000.
        QTest::newRow("smart on, smart line taken")
            << true << QList<double>{0.44, 0.2} << TIME_AT_1507 << qint64(6500) << qint64(20000) << 2;
        // The limit itself falls on the voice side. Then 0.95 * 10 = 9.5 picks phrase 9, and 0.0
        // gives the shortest gap.
        QTest::newRow("smart on, 0.45 takes a voice line")
            << true << QList<double>{0.45, 0.95, 0.0} << "it is cozy here." << qint64(4000) << qint64(15000) << 3;
        // A smart draw here would take 0.0 and give the time line.
        QTest::newRow("smart off, no smart draw")
            << false << QList<double>{0.0, 0.96} << "mrrp?" << qint64(4000) << qint64(39000) << 2;
    }
    void speakDraws()
    {
        QFETCH(bool, smartOn);
        QFETCH(QList<double>, script);
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        QFETCH(qint64, gap);
        QFETCH(int, draws);
        Rig r;
        for (double u : script)
            r.rng.push(u);
        r.core.state().SMART_ON = smartOn;
        r.core.speak();
        // Checked before time moves, which shows that speak draws the next gap at once and not
        // when the line hides.
        QCOMPARE(r.rng.draws, draws);
        QCOMPARE(r.shown, QStringList{text});

        // The script is used up by now, so the fallback answers. 0.9 lies above 0.45 and keeps the
        // second line a voice line in the rows with smart lines on.
        r.rng.fallback = 0.9;  // the next step: a voice line
        r.time.advance(ms - 1);
        QVERIFY(r.visible);
        r.time.advance(1);
        QVERIFY(!r.visible);
        // With a gap of 20000 and 6500 ms shown, this waits 13499 ms and stops one short of the
        // next line.
        r.time.advance(gap - ms - 1);
        QCOMPARE(r.shown.size(), 1);
        r.time.advance(1);
        QCOMPARE(r.shown.size(), 2);
    }

    void otherBubblesLeaveTheChatterAlone()
    {
        Rig r;
        r.core.state().SMART_ON = false;
        r.rng.fallback = 0.0;  // phrase 0, gaps of 15000
        r.core.speak();
        r.time.advance(7000);
        // The first line has hidden at 4000. This bubble must leave the pending chatter at 15000:
        // 7000 + 7999 is 14999, and one more millisecond brings the line.
        r.core.showBubble(QStringLiteral("purrrr..."), 1200);
        r.time.advance(7999);
        QCOMPARE(r.shown.size(), 2);
        r.time.advance(1);
        QCOMPARE(r.shown, QStringList({"mrrp?", "purrrr...", "mrrp?"}));
    }

    void randPhrase_data()
    {
        // The index is the whole part of u times the list's size, so a draw below 1 stays inside
        // the list.
        QTest::addColumn<QStringList>("phrases");
        QTest::addColumn<double>("u");
        QTest::addColumn<QString>("line");
        const QStringList one{QStringLiteral("only me")};
        QTest::newRow("one entry, u 0") << one << 0.0 << "only me";
        QTest::newRow("one entry, u 0.5") << one << 0.5 << "only me";
        QTest::newRow("one entry, largest u") << one << std::nextafter(1.0, 0.0) << "only me";
        // 0.0999 * 10 = 0.999 gives index 0, while 0.1 in the next row reaches index 1.
        QTest::newRow("ten, just under a tenth") << DEFAULT_PHRASES() << 0.0999 << "mrrp?";
        QTest::newRow("ten, a tenth") << DEFAULT_PHRASES() << 0.1 << "purrrr...";
        QTest::newRow("ten, largest u") << DEFAULT_PHRASES() << std::nextafter(1.0, 0.0) << "it is cozy here.";
    }
    void randPhrase()
    {
        QFETCH(QStringList, phrases);
        QFETCH(double, u);
        QFETCH(QString, line);
        Rig r;
        r.core.state().PHRASES = phrases;
        r.rng.push(u);
        QCOMPARE(r.core.randPhrase(), line);
        // Even a list with one entry uses up a number, so the draws that follow do not shift with
        // the list's size.
        QCOMPARE(r.rng.draws, 1);
    }

    // --- smart lines ----------------------------------------------------------

    void fmtTime_data()
    {
        // Hours 0 and 12 both read as 12, with am and pm telling them apart. Minutes keep two
        // digits, hours do not: 13:07 is "1:07 pm".
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("text");
        QTest::newRow("midnight") << 0 << 0 << "12:00 am";
        QTest::newRow("12:05 am") << 0 << 5 << "12:05 am";
        QTest::newRow("11:59 am") << 11 << 59 << "11:59 am";
        QTest::newRow("noon") << 12 << 0 << "12:00 pm";
        QTest::newRow("1:07 pm") << 13 << 7 << "1:07 pm";
        QTest::newRow("11:59 pm") << 23 << 59 << "11:59 pm";
    }
    void fmtTime()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, text);
        FakeTime time;
        // Seconds do not round the minute up.
        QCOMPARE(wumble::fmtTime(time, at(2024, 3, 7, hour, minute, 59)), text);
    }

    void timeLineFlavour_data()
    {
        // Rows come in pairs, the first and last minute of a band. The bands start at 0:00, 6:00,
        // 12:00, 15:00 and 19:00.
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("line");
        QTest::newRow("0:00") << 0 << 0 << "it is 12:00 am. why are we awake?";
        QTest::newRow("5:59") << 5 << 59 << "it is 5:59 am. why are we awake?";
        QTest::newRow("6:00") << 6 << 0 << "it is 6:00 am. morning stretch time.";
        QTest::newRow("11:59") << 11 << 59 << "it is 11:59 am. morning stretch time.";
        QTest::newRow("12:00") << 12 << 0 << "it is 12:00 pm. prime nap hours.";
        QTest::newRow("14:59") << 14 << 59 << "it is 2:59 pm. prime nap hours.";
        QTest::newRow("15:00") << 15 << 0 << "it is 3:00 pm. golden nap hours.";
        QTest::newRow("18:59") << 18 << 59 << "it is 6:59 pm. golden nap hours.";
        QTest::newRow("19:00") << 19 << 0 << "it is 7:00 pm. evening zoomies soon.";
        QTest::newRow("23:59") << 23 << 59 << "it is 11:59 pm. evening zoomies soon.";
    }
    void timeLineFlavour()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, line);
        FakeTime time(at(2024, 3, 7, hour, minute));
        // A fresh state has no fact and no events, so the rotation has just the time line to give.
        ViewState s;
        QCOMPARE(show(smartLine(s, time)), line);
    }

    void linesReadLocalTime()
    {
        ZoneClock clock;
        clock.now = at(2024, 3, 7, 10, 0);  // 10:00 UTC
        // The half hour makes the minutes differ from UTC as well as the hour. The time line would
        // otherwise say 10:00 am, with the morning text.
        clock.offset = 5 * HOUR + 30 * MIN;
        QCOMPARE(timeLine(clock, clock.now), QStringLiteral("it is 3:30 pm. golden nap hours."));
        const QList<CalEvent> events{{QStringLiteral("tea"), clock.now + 3 * HOUR}};
        QCOMPARE(show(wumble::eventLine(events, clock, clock.now)), QStringLiteral("\"tea\" at 6:30 pm. do not forget."));
    }

    void eventLine_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QList<qint64>>("whens");
        // The wording follows the rounded minutes: "is now" at 0 or less, "in N min" below 60,
        // "at" a clock time below 720, "tomorrow at" from there on. An event that began five
        // minutes ago or earlier is passed over.
        QTest::addColumn<QString>("line");  // empty: no line
        const qint64 eight = at(2024, 3, 7, 8, 0);
        const qint64 nine = at(2024, 3, 7, 9, 0);
        const QString S = QStringLiteral("\"standup\" ");
        const QString END = QStringLiteral(". do not forget.");
        QTest::newRow("no events") << eight << QList<qint64>{} << "";
        QTest::newRow("29 s ahead") << nine - 29000 << QList<qint64>{nine} << S + "is now" + END;
        QTest::newRow("30 s ahead") << nine - 30000 << QList<qint64>{nine} << S + "in 1 min" + END;
        QTest::newRow("59 min 29 s ahead") << nine - 59 * MIN - 29000 << QList<qint64>{nine}
                                           << S + "in 59 min" + END;
        // 59.5 minutes round to 60, which leaves the "in N min" form; one second less in the row
        // above still gives 59.
        QTest::newRow("59 min 30 s ahead") << nine - 59 * MIN - 30000 << QList<qint64>{nine}
                                           << S + "at 9:00 am" + END;
        QTest::newRow("started 30 s ago") << nine + 30000 << QList<qint64>{nine} << S + "is now" + END;
        QTest::newRow("started 4 min ago") << nine + 4 * MIN << QList<qint64>{nine} << S + "is now" + END;
        QTest::newRow("started exactly 5 min ago") << nine + 5 * MIN << QList<qint64>{nine} << "";
        // The first event is stale, so the search goes on to the second: 16 - 6 = 10 minutes
        // ahead.
        QTest::newRow("started 6 min ago, next one taken")
            << nine + 6 * MIN << QList<qint64>{nine, nine + 16 * MIN} << S + "in 10 min" + END;
        QTest::newRow("started 6 min ago, nothing after") << nine + 6 * MIN << QList<qint64>{nine} << "";
        QTest::newRow("11 h 59 min ahead") << eight << QList<qint64>{eight + 11 * HOUR + 59 * MIN}
                                           << S + "at 7:59 pm" + END;
        QTest::newRow("12 h ahead") << eight << QList<qint64>{eight + 12 * HOUR} << S + "tomorrow at 8:00 pm" + END;
        QTest::newRow("13 h ahead, same day") << eight << QList<qint64>{at(2024, 3, 7, 21, 0)}
                                              << S + "tomorrow at 9:00 pm" + END;
        QTest::newRow("40 h ahead") << eight << QList<qint64>{eight + 40 * HOUR} << S + "tomorrow at 12:00 am" + END;
        // Midnight is 600 minutes ahead, below 720, so the wording is plain "at" although the date
        // changes: distance decides, not the calendar.
        QTest::newRow("all-day tomorrow, 10 h ahead") << at(2024, 3, 7, 14, 0) << QList<qint64>{at(2024, 3, 8, 0, 0)}
                                                      << S + "at 12:00 am" + END;
    }
    void eventLine()
    {
        QFETCH(qint64, now);
        QFETCH(QList<qint64>, whens);
        QFETCH(QString, line);
        FakeTime time(now);
        QList<CalEvent> events;
        for (qint64 w : whens)
            events.append({QStringLiteral("standup"), w});
        // A row without a line is compared with the text show() gives for a missing one.
        QCOMPARE(show(wumble::eventLine(events, time, now)), line.isEmpty() ? show(std::nullopt) : line);
    }

    void eventSummaryWithQuotes()
    {
        FakeTime time(at(2024, 3, 7, 8, 0));
        // The quotes inside the summary come out as they are, unescaped, within the pair the line
        // adds.
        const QList<CalEvent> events{{QStringLiteral("say \"hi\" to \"bob\""), time.nowMs() + 5 * MIN}};
        QCOMPARE(show(wumble::eventLine(events, time, time.nowMs())),
                 QStringLiteral("\"say \"hi\" to \"bob\"\" in 5 min. do not forget."));
    }

    void minutesRoundHalvesUp_data()
    {
        // Halves go up towards plus infinity, as in floor(x + 0.5): -2.5 gives -2, where rounding
        // away from zero would give -3.
        QTest::addColumn<qint64>("diff");
        QTest::addColumn<qint64>("mins");
        QTest::newRow("+0.5") << qint64(30000) << qint64(1);
        QTest::newRow("just under +0.5") << qint64(29999) << qint64(0);
        QTest::newRow("-0.5") << qint64(-30000) << qint64(0);
        QTest::newRow("just under -0.5") << qint64(-30001) << qint64(-1);
        QTest::newRow("-2.5") << qint64(-150000) << qint64(-2);
        QTest::newRow("+2.5") << qint64(150000) << qint64(3);
        QTest::newRow("719.5") << qint64(719 * MIN + 30000) << qint64(720);
    }
    void minutesRoundHalvesUp()
    {
        QFETCH(qint64, diff);
        QFETCH(qint64, mins);
        const qint64 now = at(2024, 3, 7, 8, 0);
        QCOMPARE(minutesUntil(now + diff, now), mins);
    }

    // Kinds in the order they come out: T time line, F day fact, R reminder.
    void smartRotation_data()
    {
        // The dash leaves dayFact unset, which is a different state from a fact holding an empty
        // text.
        QTest::addColumn<QString>("fact");  // "-": none
        QTest::addColumn<bool>("event");
        QTest::addColumn<QString>("kinds");
        // The kind tried first on the next call: 0 time line, 1 fact, 2 reminder. It is one past
        // the kind last given, so after a reminder it wraps to 0.
        QTest::addColumn<int>("kindAfter");
        const QString fact = QStringLiteral("on this day in 1876: a phone call.");
        QTest::newRow("time line only") << "-" << false << "TTTT" << 1;
        QTest::newRow("empty fact counts as none") << "" << false << "TTT" << 1;
        QTest::newRow("time and fact") << fact << false << "TFTF" << 2;
        QTest::newRow("time and reminder") << "-" << true << "TRTR" << 0;
        QTest::newRow("all three") << fact << true << "TFRTF" << 2;
    }
    void smartRotation()
    {
        QFETCH(QString, fact);
        QFETCH(bool, event);
        QFETCH(QString, kinds);
        QFETCH(int, kindAfter);
        FakeTime time(at(2024, 3, 7, 15, 7));
        // One state serves the whole loop, since smartLine keeps its place in the rotation there.
        ViewState s;
        if (fact != QStringLiteral("-"))
            s.dayFact = fact;
        // The fake clock stands still during the loop, so the reminder says 20 minutes on each of
        // its turns.
        if (event)
            s.nextEvents = {{QStringLiteral("vet"), time.nowMs() + 20 * MIN}};
        QString got;
        for (int i = 0; i < kinds.size(); ++i) {
            const QString line = show(smartLine(s, time));
            if (line == TIME_AT_1507)
                got += 'T';
            else if (line == fact)
                got += 'F';
            else if (line == QStringLiteral("\"vet\" in 20 min. do not forget."))
                got += 'R';
            else
                QFAIL(qPrintable(line));
        }
        QCOMPARE(got, kinds);
        QCOMPARE(s.smartKind, kindAfter);
    }

    void factArrivingLaterIsTriedFirst()
    {
        FakeTime time(at(2024, 3, 7, 15, 7));
        ViewState s;
        QCOMPARE(show(smartLine(s, time)), TIME_AT_1507);
        QCOMPARE(show(smartLine(s, time)), TIME_AT_1507);
        // The time line was given twice, yet the place stays just after it. A fact that turns up
        // now is therefore next in line.
        QCOMPARE(s.smartKind, 1);
        s.dayFact = QStringLiteral("on this day in 1876: a phone call.");
        QCOMPARE(show(smartLine(s, time)), *s.dayFact);
        // A reminder that has gone stale is passed over on its turn.
        s.nextEvents = {{QStringLiteral("vet"), time.nowMs() - 6 * MIN}};
        // After the fact the reminder is due, but its event began 6 minutes ago. The turn passes
        // on to the time line and leaves the place at 1 again.
        QCOMPARE(show(smartLine(s, time)), TIME_AT_1507);
        QCOMPARE(s.smartKind, 1);
    }

    void voiceLinesLeaveTheRotationAlone()
    {
        Rig r;
        r.core.state().dayFact = QStringLiteral("on this day in 1876: a phone call.");
        // smart, voice, smart: the second smart line is the fact.
        for (double u : {0.1, 0.0, 0.9, 0.0, 0.0, 0.1, 0.0})
            r.rng.push(u);
        r.core.speak();
        r.time.advance(15000);
        r.time.advance(15000);
        QCOMPARE(r.shown, QStringList({TIME_AT_1507, "mrrp?", "on this day in 1876: a phone call."}));
    }
};

int main(int argc, char** argv)
{
    // Local time in these tests is UTC.
    qputenv("TZ", "UTC");
    // Makes the C library read TZ again, so that the change just made to the environment takes
    // effect.
    tzset();
    // The start-up redraw paints the nameplate, which needs the GUI application's fonts.
    QGuiApplication app(argc, argv);
    TstSpeech t;
    // Returns the number of failed tests as the exit code, so zero means success.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_speech.moc"
