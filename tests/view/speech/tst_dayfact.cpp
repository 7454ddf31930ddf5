// SPDX-License-Identifier: MIT
// Day facts: the cache, the feed request, the choice of event and the cut to
// 90 code units, and the silent failures.
#include "support/FakeBridge.h"
#include "support/FakeTime.h"
#include "support/ZoneScope.h"
#include "view/PetCore.h"
#include "view/settings/SettingsStore.h"
#include "view/speech/DayFact.h"

#include <QtTest>

using namespace wumble;
using namespace wumble::test;

namespace {

// 2024-03-07 10:00 UTC.
constexpr qint64 MARCH_7 = 1709805600000;
// Written out in full because the tests compare the whole list of requests with it; month and day
// stand unpadded, as MARCH_7 gives them.
const QString FEED_3_7 = QStringLiteral("https://api.wikimedia.org/feed/v1/wikipedia/en/onthisday/events/3/7");

// The core works on the same clock, generator, store and bridge that the tests script and inspect.
// It is declared last: members are built in order and destroyed in reverse, so the others exist
// for as long as the core does.
struct Rig {
    explicit Rig(qint64 now = MARCH_7) : time(now) {}
    FakeTime time;
    ScriptedRandom rng;
    MemoryStore store;
    FakeBridge bridge;
    PetCore core{time, rng, time, store, &bridge};
    const std::optional<QString>& fact() { return core.state().dayFact; }
};

// Three usable events, so a draw u picks index floor(u * 3); the last one has a negative year.
const QString FEED = QStringLiteral(R"({"events":[
    {"text":"First.","year":1876,"pages":[]},
    {"text":"Second.","year":1969},
    {"text":"Third.","year":-44}]})");

}  // namespace

class TstDayFact : public QObject {
    Q_OBJECT
private slots:
    // The expected days are UTC days: 2024-12-31 23:59 would already be 1 January in a zone to the
    // east.
    void initTestCase() { zone_ = std::make_unique<ZoneScope>("UTC"); }
    void cleanupTestCase() { zone_.reset(); }

    void fetchesPicksAndStores()
    {
        Rig r;
        r.rng.push(0.5);  // floor(0.5 * 3) = 1
        r.core.loadFact();
        QCOMPARE(r.bridge.urls(), QStringList{FEED_3_7});
        QVERIFY(!r.fact());
        r.bridge.succeed(0, FEED);
        QCOMPARE(r.fact(), QStringLiteral("on this day in 1969: Second."));
        QCOMPARE(r.store.values, (QHash<QString, QString>{{"fact-3-7", "on this day in 1969: Second."}}));
        // Counted from the rig's construction on: neither building the core nor sending the
        // request may use up a draw.
        QCOMPARE(r.rng.draws, 1);
    }

    void choiceAndYear_data()
    {
        QTest::addColumn<double>("u");
        QTest::addColumn<QString>("fact");
        QTest::newRow("u = 0") << 0.0 << QStringLiteral("on this day in 1876: First.");
        // 0.3333 * 3 = 0.9999, which still floors to 0.
        QTest::newRow("just under 1/3") << 0.3333 << QStringLiteral("on this day in 1876: First.");
        // The largest double below 1: times 3 it stays just under 3, so the floor is 2 and the
        // index stays inside the list.
        QTest::newRow("negative year") << 0.9999999999999999 << QStringLiteral("on this day in -44: Third.");
    }

    void choiceAndYear()
    {
        QFETCH(double, u);
        QFETCH(QString, fact);
        ScriptedRandom rng{u};
        QCOMPARE(factFromFeed(FEED, rng), fact);
    }

    void unusableEventsArePassedOver()
    {
        // Only the third and fifth events have a numeric year and a string
        // text; one draw picks among those two.
        const QString feed = QStringLiteral(R"({"events":[
            {"text":"year as text","year":"1969"},
            {"text":"no year"},
            {"text":"Good one.","year":1492},
            {"year":2000,"text":["not","text"]},
            {"text":"Good two.","year":2001},
            "not an event"]})");
        // Over two candidates 0.49 gives floor(0.98) = 0 and 0.5 gives 1. Counting all six entries
        // would turn 0.5 into index 3, the event whose text is an array.
        ScriptedRandom first{0.49}, second{0.5};
        QCOMPARE(factFromFeed(feed, first), QStringLiteral("on this day in 1492: Good one."));
        QCOMPARE(factFromFeed(feed, second), QStringLiteral("on this day in 2001: Good two."));
        // One draw for each call: landing on an unusable event and drawing again would show up
        // here.
        QCOMPARE(first.draws + second.draws, 2);
    }

    void cachedFactMakesNoRequest()
    {
        Rig r;
        r.store.values.insert(QStringLiteral("fact-3-7"), QStringLiteral("on this day in 1876: cached."));
        r.core.loadFact();
        QVERIFY(r.bridge.calls.empty());
        QCOMPARE(r.fact(), QStringLiteral("on this day in 1876: cached."));
    }

    void emptyCachedFactCountsAsAbsent()
    {
        Rig r;
        // The key is present but its value is empty; if that counted as a hit, the day would never
        // get a fact.
        r.store.values.insert(QStringLiteral("fact-3-7"), QString());
        r.core.loadFact();
        QCOMPARE(r.bridge.urls(), QStringList{FEED_3_7});
        QVERIFY(!r.fact());
    }

    void keyAndUrlHaveNoLeadingZeros_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("path");
        QTest::newRow("7 March") << MARCH_7 << QStringLiteral("fact-3-7") << QStringLiteral("/events/3/7");
        // 2024-12-31 23:59 UTC
        QTest::newRow("31 December") << qint64(1735689540000) << QStringLiteral("fact-12-31")
                                     << QStringLiteral("/events/12/31");
    }

    void keyAndUrlHaveNoLeadingZeros()
    {
        QFETCH(qint64, now);
        QFETCH(QString, key);
        QFETCH(QString, path);
        Rig r(now);
        r.core.loadFact();
        QCOMPARE(r.bridge.calls.size(), size_t(1));
        QVERIFY2(r.bridge.urls().at(0).endsWith(path), qPrintable(r.bridge.urls().at(0)));
        // The date was read when the load began: an answer after midnight
        // still files under that day.
        r.time.advance(2 * 60000);
        r.bridge.succeed(0, FEED);
        // In the 31 December row the clock now stands at 00:01 on 1 January, so a date read again
        // at the answer would give fact-1-1. Comparing all keys also catches a second entry.
        QCOMPARE(r.store.values.keys(), QStringList{key});
    }

    void cutTo90Units_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fact");
        // "on this day in 1969: " is 21 code units.
        const QString prefix = QStringLiteral("on this day in 1969: ");
        const QString a69(69, u'a');
        QTest::newRow("90 kept whole") << a69 << prefix + a69;
        // 21 + 70 = 91 units is one too many: 87 are kept, 21 of prefix and 66 of text, and the
        // three dots bring the line back to 90.
        QTest::newRow("91 cut to 87 and dots") << a69 + u'b' << prefix + QString(66, u'a') + QStringLiteral("...");
        // A pair at units 87-88 (1-based): keeping 87 would keep half of it.
        const QString cat = QString::fromUtf16(u"\U0001F408");
        // 21 + 65 = 86, so the pair fills units 87 and 88 and the line is 91 long. Dropping the
        // whole pair leaves 86 + 3 = 89 units.
        QTest::newRow("pair split by the cut is dropped")
            << QString(65, u'a') + cat + QStringLiteral("zzz") << prefix + QString(65, u'a') + QStringLiteral("...");
        // 21 + 64 = 85 puts the pair at units 86 and 87, wholly inside the part that is kept.
        QTest::newRow("pair just before the cut is kept")
            << QString(64, u'a') + cat + QStringLiteral("zzzz") << prefix + QString(64, u'a') + cat + QStringLiteral("...");
        // 21 + 67 + 2 = 90, so nothing is cut and no dots are added.
        QTest::newRow("pair ending at unit 90 kept whole")
            << QString(67, u'a') + cat << prefix + QString(67, u'a') + cat;
    }

    void cutTo90Units()
    {
        QFETCH(QString, text);
        QFETCH(QString, fact);
        const QString line = factLine(QStringLiteral("1969"), text);
        QCOMPARE(line, fact);
        QVERIFY(line.size() <= 90);
    }

    void cutFactIsStored()
    {
        Rig r;
        r.core.loadFact();
        r.bridge.succeed(0, QStringLiteral(R"({"events":[{"year":1969,"text":"%1"}]})").arg(QString(100, u'x')));
        QCOMPARE(r.fact()->size(), 90);
        // A later load shows the cached text as it is, so the cut has to come before the store.
        QCOMPARE(r.store.values.value(QStringLiteral("fact-3-7")), *r.fact());
    }

    void failuresAreSilent_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("body");
        QTest::newRow("fetch fails") << false << QStringLiteral("connection refused");
        QTest::newRow("not JSON") << true << QStringLiteral("<html>404</html>");
        QTest::newRow("empty body") << true << QString();
        QTest::newRow("empty events") << true << QStringLiteral(R"({"events":[]})");
        QTest::newRow("no events") << true << QStringLiteral(R"({"births":[{"year":1,"text":"x"}]})");
        QTest::newRow("events not an array") << true << QStringLiteral(R"({"events":{"year":1,"text":"x"}})");
        QTest::newRow("array at the top") << true << QStringLiteral(R"([{"year":1,"text":"x"}])");
        QTest::newRow("no usable event") << true << QStringLiteral(R"({"events":[{"year":"1","text":"x"}]})");
    }

    void failuresAreSilent()
    {
        QFETCH(bool, ok);
        QFETCH(QString, body);
        Rig r;
        r.core.loadFact();
        if (ok)
            r.bridge.succeed(0, body);
        else
            r.bridge.fail(0, body);
        QVERIFY(!r.fact());
        // With the key left unset, the next load asks again instead of finding a bad entry.
        QVERIFY(r.store.values.isEmpty());
        QCOMPARE(r.rng.draws, 0);
    }

    void startUpAsksForTheFact()
    {
        Rig r;
        r.core.start();
        // The store holds no calendar URL, so the fact's request is the only one at start-up.
        QCOMPARE(r.bridge.urls(), QStringList{FEED_3_7});
    }

private:
    std::unique_ptr<ZoneScope> zone_;
};

QTEST_MAIN(TstDayFact)  // start-up draws the nameplate text
#include "tst_dayfact.moc"
