// SPDX-License-Identifier: MIT
// The calendar refresh: the request, the window of upcoming events, failures
// and answers that arrive late.
#include "support/FakeBridge.h"
#include "support/FakeTime.h"
#include "support/ZoneScope.h"
#include "view/PetCore.h"
#include "view/settings/SettingsStore.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

using namespace wumble;
using namespace wumble::test;

namespace {

constexpr qint64 MIN = 60000;
constexpr qint64 HOUR = 60 * MIN;
// 2024-03-15 10:00 UTC, a whole minute, so the window's edges are exact.
constexpr qint64 NOW = 1710496800000;
const QString URL = QStringLiteral("https://calendar.example/private-abc/basic.ics");

struct Rig {
    FakeTime time{NOW};
    ScriptedRandom rng;
    MemoryStore store;
    FakeBridge bridge;
    PetCore core{time, rng, time, store, &bridge};

    ViewState& s() { return core.state(); }
    // The fetch_text calls for the calendar (not the day fact's).
    QStringList calendarUrls() const
    {
        QStringList out;
        for (const QString& u : bridge.urls())
            if (!u.contains(QLatin1String("onthisday")))
                out << u;
        return out;
    }
};

QString stamp(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(u"yyyyMMdd'T'HHmmss'Z'");
}

// A calendar with one event per (summary, start) pair, in the given order.
QString calendar(const QList<std::pair<QString, qint64>>& events)
{
    QString t = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n");
    for (const auto& [sum, when] : events)
        t += QStringLiteral("BEGIN:VEVENT\r\nSUMMARY:%1\r\nDTSTART:%2\r\nEND:VEVENT\r\n").arg(sum, stamp(when));
    return t + QStringLiteral("END:VCALENDAR\r\n");
}

QStringList sums(const QList<CalEvent>& events)
{
    QStringList out;
    for (const CalEvent& e : events)
        out << e.sum;
    return out;
}

}  // namespace

class TstReminders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { zone_ = std::make_unique<ZoneScope>("UTC"); }
    void cleanupTestCase() { zone_.reset(); }

    void windowEdges()
    {
        Rig r;
        r.s().ICS_URL = URL;
        r.core.loadEvents();
        QCOMPARE(r.bridge.urls(), QStringList{URL});
        QCOMPARE(r.bridge.calls[0].name, QStringLiteral("fetch_text"));
        // The window is measured from when the refresh began, not from the answer.
        r.time.advance(10 * MIN);
        r.bridge.succeed(0, calendar({{"six minutes ago", NOW - 6 * MIN},
                                      {"five minutes ago", NOW - 5 * MIN},
                                      {"four minutes ago", NOW - 4 * MIN},
                                      {"48 hours ahead", NOW + 48 * HOUR},
                                      {"47:59 ahead", NOW + 48 * HOUR - MIN},
                                      {"next year", NOW + 365 * 24 * HOUR}}));
        QCOMPARE(sums(r.s().nextEvents), (QStringList{"four minutes ago", "47:59 ahead"}));
        QCOMPARE(r.s().nextEvents.at(0).when, NOW - 4 * MIN);
    }

    void threeEarliestInStableOrder()
    {
        Rig r;
        r.s().ICS_URL = URL;
        r.core.loadEvents();
        r.bridge.succeed(0, calendar({{"d", NOW + 4 * HOUR},
                                      {"b", NOW + 2 * HOUR},
                                      {"a", NOW + 1 * HOUR},
                                      {"c", NOW + 2 * HOUR}}));
        QCOMPARE(sums(r.s().nextEvents), (QStringList{"a", "b", "c"}));
    }

    void failureEmptiesTheReminders_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("body");
        QTest::newRow("fetch fails") << false << QStringLiteral("https only");
        QTest::newRow("not a calendar") << true << QStringLiteral("<html>404 not found</html>");
        QTest::newRow("nothing in the window") << true << calendar({{"old", NOW - HOUR}});
    }

    void failureEmptiesTheReminders()
    {
        QFETCH(bool, ok);
        QFETCH(QString, body);
        Rig r;
        r.s().ICS_URL = URL;
        r.core.loadEvents();
        r.bridge.succeed(0, calendar({{"a", NOW + HOUR}}));
        QCOMPARE(r.s().nextEvents.size(), 1);
        r.core.loadEvents();
        if (ok)
            r.bridge.succeed(1, body);
        else
            r.bridge.fail(1, body);
        QVERIFY(r.s().nextEvents.isEmpty());
    }

    void emptyUrlMakesNoRequest()
    {
        Rig r;
        r.core.start();  // the store has no calendar URL
        QVERIFY(r.calendarUrls().isEmpty());
        r.s().nextEvents = {CalEvent{QStringLiteral("stale"), NOW + HOUR}};
        r.time.advance(30 * MIN);  // the refresh timer
        QVERIFY(r.calendarUrls().isEmpty());
        QVERIFY(r.s().nextEvents.isEmpty());
    }

    void startUpAndTimerFetchTheStoredUrl()
    {
        Rig r;
        r.store.values.insert(QStringLiteral("icsUrl"), URL);
        r.core.start();
        QCOMPARE(r.calendarUrls(), QStringList{URL});
        r.time.advance(30 * MIN - 1);
        QCOMPARE(r.calendarUrls().size(), 1);
        r.time.advance(1);
        QCOMPARE(r.calendarUrls(), (QStringList{URL, URL}));
    }

    void lateAnswerForAnOldUrlIsDropped()
    {
        Rig r;
        const QString other = QStringLiteral("https://calendar.example/other.ics");
        r.s().ICS_URL = URL;
        r.core.loadEvents();
        r.s().ICS_URL = other;  // saved another calendar during the fetch
        r.core.loadEvents();
        r.bridge.succeed(1, calendar({{"new", NOW + HOUR}}));
        r.bridge.succeed(0, calendar({{"old", NOW + HOUR}}));
        QCOMPARE(sums(r.s().nextEvents), QStringList{"new"});

        // A reset during the fetch: the old calendar's answers, bad then
        // good, change nothing (a failure applied last would hide a success
        // applied before it).
        r.core.loadEvents();
        r.core.loadEvents();
        r.s().ICS_URL.clear();
        r.s().nextEvents.clear();
        r.bridge.fail(3);
        r.bridge.succeed(2, calendar({{"old", NOW + HOUR}}));
        QVERIFY(r.s().nextEvents.isEmpty());
    }

private:
    std::unique_ptr<ZoneScope> zone_;
};

QTEST_MAIN(TstReminders)  // start-up draws the nameplate text
#include "tst_reminders.moc"
