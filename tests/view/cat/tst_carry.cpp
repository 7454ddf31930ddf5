// SPDX-License-Identifier: MIT
// The carry sampler and the fall: lifting, the swing, the release and the
// drop, with exact numbers, alone and inside the running core.
#include "support/FakeTime.h"
#include "support/RecordingActions.h"
#include "view/PetCore.h"
#include "view/cat/Carry.h"
#include "view/cat/Motion.h"
#include "view/settings/SettingsStore.h"

#include <QtTest>

#include <cmath>

using namespace wumble;
using namespace wumble::test;

namespace {

using Series = QList<double>;

// Drives the sampler directly, one 40 ms sample at a time.
struct Sampler {
    ViewState s;
    RecordingActions act;
    // Time of the next sample, as sample() adds 40 after each call. A deadline such as petUntil =
    // now + 900 is therefore still ahead when that sample runs.
    qint64 now = 1'000'000;
    QPointF at{400, 300};

    Sampler() { sample(); }  // the first sample only records the position
    void sample(QPointF step = {})
    {
        at += step;
        carrySample(s, at, now, act);
        now += 40;
    }
};

// The core with a window position the test controls.
struct CoreRig {
    FakeTime time;
    ScriptedRandom rng;
    MemoryStore store;
    QPointF window{400, 300};
    // Members are built in the order they are declared, so time, rng, store and window have to
    // stand above core.
    PetCore core{time, rng, time, store, nullptr, hooks()};

    ViewHooks hooks()
    {
        ViewHooks h;
        // The lambda holds this and reads window at each call, so a copied or moved rig would
        // still ask the old one.
        h.windowPosition = [this]() -> std::optional<QPointF> { return window; };
        return h;
    }
    ViewState& s() { return core.state(); }
    // The window moves, and the core hears of it as from the window's move
    // event.
    void moveWindow(QPointF by)
    {
        window += by;
        core.windowMoved();
    }
};

// A move of the window by (dx, dy), `at` ms after start-up.
struct Move {
    // The replay in restingSamplerSamplesAlike() waits for an exact match of this time, so a list
    // must be in ascending order and start at 1 or later. A move out of order would block itself
    // and those after it.
    qint64 at;
    int dx, dy;
};

// Every field the sampler and the fall read or write, and the loop's flag.
bool sameMotion(const ViewState& a, const ViewState& b)
{
    // The doubles are compared exactly: both cores must have run the same arithmetic on the same
    // samples, and a tolerance could hide a skipped one.
    return a.carried == b.carried && a.falling == b.falling && a.theta == b.theta && a.omega == b.omega
        && a.wobAmp == b.wobAmp && a.wobPhase == b.wobPhase && a.stretch == b.stretch && a.liftY == b.liftY
        && a.fallV == b.fallV && a.landUntil == b.landUntil && a.landSq == b.landSq && a.lastSX == b.lastSX
        && a.lastSY == b.lastSY && a.lastMoveAt == b.lastMoveAt && a.petUntil == b.petUntil
        && a.rafOn == b.rafOn;
}

bool near(double a, double b)
{
    // An absolute tolerance, because some expected values are 0, where QCOMPARE's relative
    // comparison accepts practically nothing but 0 itself.
    return std::abs(a - b) < 1e-9;
}

QString listed(const Series& v)
{
    QStringList parts;
    for (double d : v)
        parts << QString::number(d, 'g', 12);
    return parts.join(QStringLiteral(", "));
}

}  // namespace

// QList<Move> is the type of a test data column; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Move)

class TstCarry : public QObject {
    Q_OBJECT
private slots:
    void firstSampleNeverLifts()
    {
        CoreRig r;
        r.window = QPointF(2000, -500);  // wherever the window starts
        r.core.start();
        r.time.advance(40);
        // Had the first position been measured against a default one, this far-off start would
        // have counted as a move.
        QVERIFY(!r.s().carried);
        QCOMPARE(r.s().liftY, 0.0);
        QCOMPARE(r.time.pendingFrames(), 0);
        r.time.advance(40 * 5);
        QVERIFY(!r.s().carried);
        r.moveWindow(QPointF(1, 0));
        r.time.advance(40);
        QVERIFY(r.s().carried);
        QCOMPARE(r.s().liftY, -26.0);
    }

    // Each row moves the window by `steps` (one per sample, then still) and
    // checks the fields after each sample; an empty series is not checked.
    void swing_data()
    {
        QTest::addColumn<QList<QPointF>>("steps");
        QTest::addColumn<Series>("theta");
        QTest::addColumn<Series>("omega");
        QTest::addColumn<Series>("wobAmp");
        QTest::addColumn<Series>("stretch");

        // The fourth still sample comes 160 ms after the move, past the 120 ms hold, so rows
        // ending with these four also check the sample that releases the cat.
        const QList<QPointF> still4(4, QPointF(0, 0));
        // The values fit omega = 0.88 * omega - 0.2 * theta + 0.004 * dx, then theta += omega,
        // while wobAmp keeps 85 % and gains 0.015 per pixel. For 10 px both omega and theta become
        // 0.04; the next omega is 0.0352 - 0.008 = 0.0272, which brings theta to 0.0672.
        QTest::newRow("one 10 px sideways step, then still")
            << (QList<QPointF>{{10, 0}} + still4)
            << Series{0.04, 0.0672, 0.077696, 0.07139328, 0.0515682304}
            << Series{0.04, 0.0272, 0.010496, -0.00630272, -0.0198250496}
            << Series{0.15, 0.1275, 0.108375, 0.09211875, 0.0783009375}
            << Series{0, 0, 0, 0, 0};
        QTest::newRow("one 10 px step to the left")
            << (QList<QPointF>{{-10, 0}} + still4)
            << Series{-0.04, -0.0672, -0.077696, -0.07139328, -0.0515682304}
            << Series{-0.04, -0.0272, -0.010496, 0.00630272, 0.0198250496}
            << Series{0.15, 0.1275, 0.108375, 0.09211875, 0.0783009375} << Series{};
        // In the third sample theta would reach 0.3216 + 0.233088 = 0.554688 and is held at 0.45;
        // wobAmp is held at 1.
        QTest::newRow("steady drag right at 30 px per sample")
            << QList<QPointF>(4, QPointF(30, 0)) << Series{0.12, 0.3216, 0.45, 0.45}
            << Series{0.12, 0.2016, 0.233088} << Series{0.45, 0.8325, 1, 1} << Series{};
        // The cap applies to the push on omega, 30 * 0.004 = 0.12, but not to wobAmp, which takes
        // the full 60 * 0.015 = 0.9.
        QTest::newRow("faster drag at 60 px per sample: push capped at 30")
            << QList<QPointF>(3, QPointF(60, 0)) << Series{0.12, 0.3216, 0.45}
            << Series{0.12, 0.2016, 0.233088} << Series{0.9, 1, 1} << Series{};
        QTest::newRow("jump of 50 px in one sample")
            << QList<QPointF>{{50, 0}} << Series{0.12} << Series{0.12} << Series{0.75} << Series{0};
        // Stretch keeps 70 % and gains 0.05 per pixel upwards: 0.4, then 0.28 + 0.4 = 0.68, then
        // 0.876, then 1.0132 held at 0.9.
        QTest::newRow("up 8 px per sample stretches")
            << QList<QPointF>(5, QPointF(0, -8)) << Series{0, 0, 0, 0, 0} << Series{0, 0, 0, 0, 0}
            << Series{0, 0, 0, 0, 0} << Series{0.4, 0.68, 0.876, 0.9, 0.9};
        QTest::newRow("up 20 px per sample: pull capped at 8")
            << QList<QPointF>(4, QPointF(0, -20)) << Series{} << Series{} << Series{}
            << Series{0.4, 0.68, 0.876, 0.9};
        QTest::newRow("down 8 px per sample squashes")
            << QList<QPointF>(4, QPointF(0, 8)) << Series{} << Series{} << Series{}
            << Series{-0.4, -0.68, -0.876, -0.9};
    }
    void swing()
    {
        QFETCH(QList<QPointF>, steps);
        QFETCH(Series, theta);
        QFETCH(Series, omega);
        QFETCH(Series, wobAmp);
        QFETCH(Series, stretch);

        Sampler m;
        // Here, in want and in names the order is the same, so a change to one needs the same
        // change in the others.
        Series got[4];
        for (const QPointF& step : steps) {
            m.sample(step);
            QVERIFY(m.s.carried || m.s.falling);
            got[0] << m.s.theta;
            got[1] << m.s.omega;
            got[2] << m.s.wobAmp;
            got[3] << m.s.stretch;
        }
        const Series* want[4] = {&theta, &omega, &wobAmp, &stretch};
        const char* names[4] = {"theta", "omega", "wobAmp", "stretch"};
        for (int f = 0; f < 4; ++f) {
            // The loop runs over the expected values, so a short series leaves the later samples
            // unchecked. One longer than steps would index past the end of got.
            for (int i = 0; i < want[f]->size(); ++i)
                QVERIFY2(near(got[f][i], (*want[f])[i]),
                         qPrintable(QStringLiteral("%1: got %2, want %3")
                                        .arg(QLatin1String(names[f]), listed(got[f]), listed(*want[f]))));
        }
        // The phase gains 0.6 in every sample, the lifting and the releasing one included.
        QCOMPARE(m.s.wobPhase, 0.6 * steps.size());
        QCOMPARE(m.s.liftY, -26.0);
    }

    void kicksOnEveryCarriedSampleUpToTheRelease()
    {
        Sampler m;
        m.sample({10, 0});
        QVERIFY(m.s.carried);
        QCOMPARE(m.act.kicks, 1);
        for (int i = 1; i <= 3; ++i) {  // 40, 80 and 120 ms after the move: still held
            m.sample();
            QVERIFY(m.s.carried);
        }
        m.sample();  // 160 ms: more than 120 without a move
        QVERIFY(!m.s.carried);
        QVERIFY(m.s.falling);
        QCOMPARE(m.s.fallV, 0.0);
        // One kick for the move, three for the held samples and one for the release.
        QCOMPARE(m.act.kicks, 5);
        m.sample();
        QCOMPARE(m.act.kicks, 5);
    }

    // A single move, the release at the fourth sample after it, the 8-frame
    // drop and the landing, through the core's timers and display frames.
    void releaseFallAndLanding()
    {
        CoreRig r;
        r.core.start();
        r.time.advance(40);
        r.moveWindow(QPointF(10, 0));
        r.time.advance(40);
        // A move is dated by the sample that notices it, here 40 ms after the window moved, and
        // the hold is counted from then.
        const qint64 movedAt = r.time.steadyMs();
        QVERIFY(r.s().carried);
        QCOMPARE(r.s().petUntil, qint64(0));
        QCOMPARE(r.s().lastMoveAt, movedAt);
        QCOMPARE(r.time.pendingFrames(), 1);

        // At exactly 120 ms the cat is still held; the limit has to be exceeded, which the next
        // sample does at 160 ms.
        r.time.advance(120);
        QVERIFY(r.s().carried);
        r.time.advance(40);
        QVERIFY(r.s().falling);
        QCOMPARE(r.s().liftY, -26.0);
        const double phase = r.s().wobPhase;
        QVERIFY(near(phase, 3.0));

        // fallV grows by 0.9 a frame and is added to liftY: -26 + 0.9 = -25.1, then + 1.8 = -23.3.
        // The eighth step, 7.2, would take -0.8 to 6.4, so it is held at 0, the ground.
        const Series lift{-25.1, -23.3, -20.6, -17.0, -12.5, -7.1, -0.8, 0};
        for (int i = 0; i < lift.size(); ++i) {
            QCOMPARE(r.time.runFrame(), 1);
            QVERIFY2(near(r.s().liftY, lift[i]), qPrintable(QString::number(r.s().liftY)));
            QCOMPARE(r.s().falling, i < lift.size() - 1);
        }
        QVERIFY(near(r.s().landSq, 0.71));
        QCOMPARE(r.s().landUntil, r.time.steadyMs() + 320);
        QCOMPARE(r.s().theta, 0.0);
        QCOMPARE(r.s().omega, 0.0);
        QCOMPARE(r.s().wobAmp, 0.0);
        QCOMPARE(r.s().stretch, 0.0);
        QCOMPARE(r.s().fallV, 0.0);
        // Landing clears the swing but leaves the phase where the release left it.
        QCOMPARE(r.s().wobPhase, phase);

        // The squash keeps the loop going until it has faded, then it stops.
        QVERIFY(r.s().rafOn);
        // A frame 319 ms after touchdown is still before landUntil; one at exactly 320 ms is not,
        // and ends the loop.
        r.time.runFrame(319);
        QVERIFY(r.s().rafOn);
        r.time.runFrame(1);
        QVERIFY(!r.s().rafOn);
        QCOMPARE(r.time.pendingFrames(), 0);
    }

    void caughtInMidFall()
    {
        Sampler m;
        m.sample({10, -8});
        for (int i = 0; i < 4; ++i)
            m.sample();
        QVERIFY(m.s.falling);
        // The three steps add 0.9, 1.8 and 2.7, which takes liftY from -26 to -20.6.
        for (int i = 0; i < 3; ++i)
            fallStep(m.s, m.now);
        QVERIFY(near(m.s.liftY, -20.6));
        QVERIFY(near(m.s.fallV, 2.7));

        m.sample({5, 0});
        QVERIFY(m.s.carried);
        QVERIFY(!m.s.falling);
        QCOMPARE(m.s.liftY, -26.0);
        QCOMPARE(m.s.fallV, 0.0);
        // The swing goes on from where the fall had decayed it.
        QVERIFY2(near(m.s.theta, 0.030667800437719037), qPrintable(QString::number(m.s.theta, 'g', 17)));
        QVERIFY(near(m.s.omega, -0.004474504669429766));
        QVERIFY(near(m.s.wobAmp, 0.123519175921875));
        QVERIFY(near(m.s.stretch, 0.04128639549999999));
        // Six samples of 0.6; the fall steps in between do not advance the phase.
        QVERIFY(near(m.s.wobPhase, 3.6));
    }

    void caughtDuringTheLandingSquash()
    {
        CoreRig r;
        r.core.start();
        r.time.advance(40);
        r.moveWindow(QPointF(0, 3));
        // The first of these five samples lifts the cat and the fifth, 160 ms later, releases it,
        // so the eight frames below bring it down.
        r.time.advance(40 * 5);
        for (int i = 0; i < 8; ++i)
            r.time.runFrame();
        QVERIFY(r.s().landUntil > r.time.steadyMs());
        r.moveWindow(QPointF(0, 3));
        r.time.advance(40);
        QVERIFY(r.s().carried);
        QCOMPARE(r.s().liftY, -26.0);
    }

    void liftingEndsPettingAtOnce()
    {
        Sampler m;
        m.s.petUntil = m.now + 900;
        m.s.hearts.push_back(Heart{150, 120, -1.5, 30});
        m.sample({0, 1});
        QVERIFY(m.s.carried);
        QCOMPARE(m.s.petUntil, qint64(0));
        QCOMPARE(m.s.hearts.size(), size_t(1));
        // Hearts already in flight outlive the petting and keep rising: 120 - 1.5 = 118.5.
        heartsStep(m.s);
        QCOMPARE(m.s.hearts.front().y, 118.5);
    }

    // Scripted moves of the window, as (time after start-up in ms, dx, dy).
    void restingSamplerSamplesAlike_data()
    {
        QTest::addColumn<QList<Move>>("moves");
        QTest::newRow("still") << QList<Move>{};
        QTest::newRow("one step between samples") << QList<Move>{{1013, 10, 0}};
        // These times are multiples of 40, and the replay makes a move after the sample of the
        // same millisecond, so the first one is noticed only at 1040.
        QTest::newRow("steps on grid points") << QList<Move>{{1000, 3, 0}, {1040, 0, -4}, {2400, 5, 5}};
        // The sample at 1040 finds the window back where it was, although windowMoved() was called
        // twice.
        QTest::newRow("there and back within a sample") << QList<Move>{{1001, 5, 0}, {1020, -5, 0}};
        QList<Move> drag;
        for (int t = 1000; t < 1600; t += 7)
            drag << Move{t, 4, t % 3 - 1};
        QTest::newRow("drag, release, fall and landing") << drag;
        // The drag's last move, at 1595, is sampled at 1600, so the release comes at 1760 and the
        // eight frames of the fall end around 1872. The move at 1800 is sampled at 1840, still in
        // the air.
        QTest::newRow("caught in mid-fall") << (drag + QList<Move>{{1800, -6, 2}});
        // Sampled at 1960, after the touchdown and within the 320 ms of the squash.
        QTest::newRow("caught during the landing squash") << (drag + QList<Move>{{1930, 0, 3}});
        // Moves at uneven times, small and large, some undoing others.
        QList<Move> mixed;
        // The fixed seed gives the same moves in every run. The low bits of such a generator
        // repeat after short periods, so next() drops the lowest eight.
        quint32 seed = 12345;
        auto next = [&seed](int n) {
            seed = seed * 1664525u + 1013904223u;
            return int((seed >> 8) % quint32(n));
        };
        for (int t = 900; t < 15000;) {
            // About one gap in four is 200 to 1699 ms, long enough for a release; the others, 1 to
            // 60 ms, keep the cat held.
            t += next(4) == 0 ? 200 + next(1500) : 1 + next(60);
            mixed << Move{t, next(21) - 10, next(3) == 0 ? next(17) - 8 : 0};
        }
        QTest::newRow("uneven moves") << mixed;
    }
    void restingSamplerSamplesAlike()
    {
        QFETCH(QList<Move>, moves);
        CoreRig resting, always;
        always.core.setSamplerRests(false);
        resting.core.start();
        always.core.start();
        const qint64 t0 = resting.time.nowMs();
        // The extra 3000 ms leave time for the last release, fall and squash to finish, so that
        // the sampler can be found resting at the end.
        const qint64 end = (moves.isEmpty() ? 0 : moves.last().at) + 3000;
        auto next = moves.cbegin();
        qint64 restingMs = 0;
        for (qint64 t = 1; t <= end; ++t) {
            for (CoreRig* r : {&resting, &always}) {
                r->time.advance(1);
                // Frames come every 16 ms and samples every 40, so they fall together only every
                // 80 ms and meet in varying order in between.
                if (t % 16 == 0)
                    r->time.runFrame();
            }
            const QString where = QStringLiteral("at %1 ms").arg(resting.time.nowMs() - t0);
            QVERIFY2(sameMotion(resting.s(), always.s()), qPrintable(where));
            QVERIFY2(resting.core.drawCount() == always.core.drawCount(), qPrintable(where));
            QVERIFY2(resting.time.pendingFrames() == always.time.pendingFrames(), qPrintable(where));
            if (t % 40 == 0)
                QVERIFY2(resting.core.surface().image() == always.core.surface().image(), qPrintable(where));
            restingMs += resting.core.samplerResting() ? 1 : 0;
            // The moves of this moment come after its sample, if any.
            for (; next != moves.cend() && next->at == t; ++next) {
                for (CoreRig* r : {&resting, &always})
                    r->moveWindow(QPointF(next->dx, next->dy));
            }
        }
        // It rests from the first sample on while nothing moves, and again
        // once the cat is down.
        QVERIFY(resting.core.samplerResting());
        QVERIFY(!always.core.samplerResting());
        // The first sample is at 40 ms, so the sampler rests from t = 40 to end inclusive: 3000 -
        // 39 = 2961 of the 3000 steps.
        if (moves.isEmpty())
            QCOMPARE(restingMs, end - 39);
        else
            QVERIFY(restingMs > 2000);
    }

    void unknownPositionCountsAsStill()
    {
        CoreRig r;
        bool known = true;
        r.core.hooks().windowPosition = [&]() -> std::optional<QPointF> {
            if (!known)
                return std::nullopt;
            return r.window;
        };
        r.core.start();
        r.time.advance(40);
        r.moveWindow(QPointF(4, 0));
        r.time.advance(40);
        QVERIFY(r.s().carried);
        known = false;
        // Four samples without a position: the hold runs out as it would for a window that stands
        // still.
        r.time.advance(160);
        QVERIFY(r.s().falling);
        known = true;  // the same place as before: still no move
        r.time.advance(40);
        QVERIFY(r.s().falling);
    }
};

QTEST_MAIN(TstCarry)
#include "tst_carry.moc"
