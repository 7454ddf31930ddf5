// SPDX-License-Identifier: MIT
// The running core under a wall clock that is set back or ahead, and a
// machine that wakes after a night: whatever the cat was doing, it ends on
// the rug, drawn, answering taps and strokes, with the display-frame loop
// stopped. And each display-frame step reads the clock once.
#include "support/FakeBridge.h"
#include "support/FakeTime.h"
#include "view/PetCore.h"
#include "view/settings/SettingsStore.h"
#include "view/speech/Phrases.h"

#include <QtTest>

using namespace wumble;
using namespace wumble::test;

namespace {

constexpr qint64 HOUR = 3600 * 1000;
constexpr qint64 DAY = 24 * HOUR;

// The core with a window position and a bubble the test can see.
struct CoreRig {
    FakeTime time;
    ScriptedRandom rng;  // 0.5 throughout: never a blink
    MemoryStore store;
    FakeBridge bridge;  // never answers
    QPointF window{400, 300};
    QStringList bubbles;
    PetCore core{time, rng, time, store, &bridge, hooks()};

    ViewHooks hooks()
    {
        ViewHooks h;
        h.windowPosition = [this]() -> std::optional<QPointF> { return window; };
        h.showBubbleText = [this](const QString& text) { bubbles << text; };
        return h;
    }
    ViewState& s() { return core.state(); }
    // The window moves, and the view hears of it as from a move event.
    void moveWindow(QPointF by)
    {
        window += by;
        core.windowMoved();
    }

    // Display frames every 16 ms, with the timers that fall due between them.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            time.runFrame(16);
    }
};

// The top row of the cat's head on the surface: the first row, from 100 down,
// where both ear tips show the outline colour; -1 when there is none. At rest
// it is 124; a pose, a lift or a squash moves it.
int catTop(const Surface& surface)
{
    const QColor outline(0x3a, 0x2d, 0x26);
    for (int y = 100; y < 140; ++y) {
        bool all = true;
        for (int x : {135, 137, 171, 173})
            all = all && surface.pixelColor(x, y) == outline;
        if (all)
            return y;
    }
    return -1;
}

enum class CatState { Idle, Carried, Landing, Petted };
enum class Step { WallBackHour, WallAheadDay, WakeAfterDay };

}  // namespace

class TstClocks : public QObject {
    Q_OBJECT
private slots:
    void theCatSurvivesClockSteps_data()
    {
        QTest::addColumn<CatState>("state");
        QTest::addColumn<Step>("step");
        const std::pair<const char*, CatState> states[] = {{"idle", CatState::Idle},
                                                           {"carried", CatState::Carried},
                                                           {"landing", CatState::Landing},
                                                           {"petted", CatState::Petted}};
        const std::pair<const char*, Step> steps[] = {{"wall clock back 1 h", Step::WallBackHour},
                                                      {"wall clock ahead 1 day", Step::WallAheadDay},
                                                      {"both clocks ahead 1 day", Step::WakeAfterDay}};
        for (const auto& [sn, st] : states)
            for (const auto& [pn, p] : steps)
                QTest::addRow("%s, %s", sn, pn) << st << p;
    }
    void theCatSurvivesClockSteps()
    {
        QFETCH(CatState, state);
        QFETCH(Step, step);
        CoreRig r;
        r.core.start();
        r.frames(70);  // past the start-up's first samples
        QCOMPARE(catTop(r.core.surface()), 124);

        switch (state) {
        case CatState::Idle:
            break;
        case CatState::Carried:
            // One move and 40 ms: the last moments of a carry before the drop.
            r.moveWindow(QPointF(6, 0));
            r.time.advance(80);
            QVERIFY(r.s().carried);
            break;
        case CatState::Landing:
            r.moveWindow(QPointF(6, 0));
            for (int i = 0; i < 30 && (r.s().carried || r.s().falling || r.s().landUntil == 0); ++i)
                r.frames(1);
            QVERIFY(!r.s().carried && !r.s().falling);
            QVERIFY(r.s().landUntil > r.time.steadyMs());
            break;
        case CatState::Petted:
            r.core.onPress({160, 150});
            for (int i = 0; i < 4; ++i)
                r.core.onMove({160.0 + 5 * (i + 1), 150}, {5, 0});
            r.core.onRelease();
            QVERIFY(r.bubbles.contains(QStringLiteral("purrrr...")));
            QVERIFY(r.s().petUntil > r.time.steadyMs());
            break;
        }

        switch (step) {
        case Step::WallBackHour:
            r.time.stepWall(-HOUR);
            break;
        case Step::WallAheadDay:
            r.time.stepWall(DAY);
            break;
        case Step::WakeAfterDay:
            r.time.jump(DAY);
            break;
        }
        r.frames(125);  // two seconds

        // The loop has stopped and the cat sits on the rug, drawn.
        QVERIFY(!r.s().rafOn);
        QCOMPARE(r.time.pendingFrames(), 0);
        QVERIFY(!r.s().carried && !r.s().falling);
        QCOMPARE(catTop(r.core.surface()), 124);

        // A tap talks.
        r.bubbles.clear();
        r.core.onPress({160, 150});
        r.core.onRelease();
        QCOMPARE(r.bubbles.size(), 1);
        QVERIFY2(DEFAULT_PHRASES().contains(r.bubbles.front()), qPrintable(r.bubbles.front()));

        // A stroke purrs, and its pose ends within a second.
        r.bubbles.clear();
        r.core.onPress({160, 150});
        for (int i = 0; i < 4; ++i)
            r.core.onMove({160.0 + 5 * (i + 1), 150}, {5, 0});
        r.core.onRelease();
        QCOMPARE(r.bubbles, QStringList{QStringLiteral("purrrr...")});
        r.frames(70);
        QVERIFY(!r.s().rafOn);
        QCOMPARE(catTop(r.core.surface()), 124);
    }

    // The step that ends the loop draws the state it stops in: with a clock
    // that moves on at every reading, a pose ending between two readings of
    // one step would otherwise stay on screen after the loop stopped.
    void lastFrameShowsTheRestingState_data()
    {
        QTest::addColumn<qint64>("ahead");
        for (qint64 ahead = 1; ahead <= 4; ++ahead)
            QTest::addRow("pose ends %lld ms ahead", ahead) << ahead;
    }
    void lastFrameShowsTheRestingState()
    {
        QFETCH(qint64, ahead);
        // A steady clock one millisecond further at every reading.
        struct CreepingClock final : Clock {
            explicit CreepingClock(const FakeTime& t) : time(t) {}
            const FakeTime& time;
            mutable qint64 reads = 0;
            qint64 nowMs() const override { return time.nowMs(); }
            qint64 steadyMs() const override { return time.steadyMs() + reads++; }
        };
        FakeTime time;
        CreepingClock clock(time);
        ScriptedRandom rng;
        MemoryStore store;
        FakeBridge bridge;
        PetCore core(clock, rng, time, store, &bridge);
        core.start();

        core.state().petUntil = clock.steadyMs() + ahead;
        core.kickAnim();
        for (int i = 0; i < 20 && core.state().rafOn; ++i)
            time.runFrame();
        QVERIFY(!core.state().rafOn);
        const QImage last = core.surface().image().copy();
        core.draw();  // well after the pose's end
        QVERIFY(core.surface().image() == last);
    }

    void redrawCountCannotWrap()
    {
        // 64 bits: at a thousand redraws a second it would take some 292
        // million years to wrap, where 32 bits last under 25 days.
        CoreRig r;
        static_assert(std::numeric_limits<decltype(r.core.drawCount())>::max() >= std::numeric_limits<qint64>::max());
        r.core.start();
        QCOMPARE(r.core.drawCount(), qint64(1));
    }
};

QTEST_MAIN(TstClocks)
#include "tst_clocks.moc"
