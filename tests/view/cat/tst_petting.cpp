// SPDX-License-Identifier: MIT
// The pointer handlers: hit box, gaze, taps, strokes, purrs and hearts,
// driven by scripted event sequences.
#include "support/RecordingActions.h"
#include "view/cat/Motion.h"
#include "view/cat/Petting.h"

#include <QtTest>

using namespace wumble;
using namespace wumble::test;

namespace {

// Plays a script of pointer events, one per word group separated by ";":
//   "p X Y" press, "m X Y" move (movement from the previous pointer event),
//   "r" release, "l" leave, "t MS" let time pass.
struct Player {
    // State, recorder, clock and last pointer position stay alive between play() calls, so a test
    // can run part of a script, check, and go on from the same point.
    ViewState s;
    RecordingActions act;
    qint64 t0 = 5'000'000;
    // Moves on only through "t" steps, so the events between two of them share one timestamp.
    qint64 now = t0;
    QPointF last{-1, -1};
    bool haveLast = false;

    // Missing words read as 0, so "r" and "l" get an unused point (0, 0).
    void play(const QString& script)
    {
        const auto steps = script.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString& step : steps) {
            const QStringList w = step.simplified().split(QLatin1Char(' '));
            const QString op = w.value(0);
            const QPointF p(w.value(1).toDouble(), w.value(2).toDouble());
            if (op == QLatin1String("p")) {
                // A press passes no movement: the jump from the previous position is dropped and
                // the next move is measured from here.
                onPress(s, p);
                last = p;
                haveLast = true;
            } else if (op == QLatin1String("m")) {
                // With no previous position the movement is zero, so the first move, or the first
                // after "l", counts no jump.
                const QPointF d = haveLast ? p - last : QPointF();
                onMove(s, p, d, now, act);
                last = p;
                haveLast = true;
            } else if (op == QLatin1String("r")) {
                onRelease(s, now, act);
            } else if (op == QLatin1String("l")) {
                onLeave(s, act);
                haveLast = false;
            } else if (op == QLatin1String("t")) {
                now += w.value(1).toLongLong();
            } else {
                // qFail records the failure but does not return, so the remaining steps still run.
                QTest::qFail(qPrintable(QStringLiteral("bad step: ") + step), __FILE__, __LINE__);
            }
        }
    }
};

// Compared as whole strings with what the recorder stored, so a change to the text or to the
// number after the slash breaks the rows that use it.
const QString LINE = QStringLiteral("voice line/3000");
const QString PURR = QStringLiteral("purrrr.../1200");

}  // namespace

// QtTest runs each private slot as a test, once per row where a slot of the same name plus _data
// supplies rows. Every test starts from a fresh ViewState, so none depends on another having run.
class TstPetting : public QObject {
    Q_OBJECT
private slots:
    // What the cat says for a sequence of events, and whether the petting
    // pose is on at the end.
    void sequences_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<bool>("posed");

        QTest::newRow("press and release on the cat: tap") << "p 150 150; r" << QStringList{LINE} << false;
        // Travel adds up horizontal plus vertical distance, not the straight line: 7 + (3 + 4) =
        // 14 is still a tap, and the next row's 7 + (3 + 5) = 15 is a stroke. Straight-line
        // distance would give about 12.8 there and fail that row.
        QTest::newRow("tap with 14 px of travel") << "p 150 150; m 157 150; m 160 154; r" << QStringList{LINE}
                                                  << false;
        QTest::newRow("15 px of travel pets instead")
            << "p 150 150; m 157 150; m 160 155; r" << QStringList{PURR} << true;
        QTest::newRow("press outside the box, then moves over the cat")
            << "p 100 150; m 150 150; m 190 150; m 150 150; r" << QStringList{} << false;
        QTest::newRow("release anywhere ends a tap") << "p 150 150; m 150 230; r" << QStringList{LINE} << false;
        // Only the last move ends inside the box, and it adds 6, which is under 15. Counting the
        // 70 px of the first move would turn the tap into a stroke.
        QTest::newRow("moves outside the box add no travel")
            << "p 150 150; m 150 220; m 150 219; m 150 213; r" << QStringList{LINE} << false;
        // Coming back adds 7 and the next move 10, so 17 in total passes 15 without a new press.
        QTest::newRow("stroke resumes when the pointer comes back")
            << "p 150 150; m 150 220; m 150 213; m 160 213; r" << QStringList{PURR} << true;
        QTest::newRow("leave ends a stroke: no tap after") << "p 150 150; m 153 150; l; r" << QStringList{}
                                                             << false;
        QTest::newRow("leave keeps the pose")
            << "p 150 150; m 170 150; l; r" << QStringList{PURR} << true;
        // The stroke sets petUntil to 900 ms ahead. At 899 the pose is still on and the tap is
        // swallowed; at 900, in the next row, now equals petUntil, which counts as ended.
        QTest::newRow("no tap within 900 ms after a stroke")
            << "p 150 150; m 170 150; r; t 899; p 150 150; r" << QStringList{PURR} << true;
        QTest::newRow("tap once the pose has ended")
            << "p 150 150; m 170 150; r; t 900; p 150 150; r" << QStringList{PURR, LINE} << false;
        QTest::newRow("release without a press says nothing") << "r; m 150 150; r" << QStringList{} << false;
        // Without the restart the travel would be 10 + 6 = 16 and the cat would purr instead of
        // talking.
        QTest::newRow("second press restarts the travel")
            << "p 150 150; m 160 150; p 160 150; m 166 150; r" << QStringList{LINE} << false;
    }
    void sequences()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, said);
        QFETCH(bool, posed);
        Player pl;
        pl.play(script);
        QCOMPARE(pl.act.bubbles, said);
        QCOMPARE(pl.now < pl.s.petUntil, posed);
        // Every script ends in a release, which must leave no travel behind for the next press.
        QCOMPARE(pl.s.petDist, 0.0);
    }

    // The box is half open: x from 120 up to but not including 216, y from 88 up to but not
    // including 214. The fractional row would fail if the limits were written as <= 215 and <=
    // 213.
    void hitBox_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("hit");
        QTest::newRow("left of the box (119, 150)") << QPointF(119, 150) << false;
        QTest::newRow("left edge (120, 150)") << QPointF(120, 150) << true;
        QTest::newRow("top-left corner (120, 88)") << QPointF(120, 88) << true;
        QTest::newRow("above the margin (150, 87)") << QPointF(150, 87) << false;
        QTest::newRow("bottom-right corner (215, 213)") << QPointF(215, 213) << true;
        QTest::newRow("right of the box (216, 150)") << QPointF(216, 150) << false;
        QTest::newRow("below the box (150, 214)") << QPointF(150, 214) << false;
        QTest::newRow("just inside at fractions (215.9, 213.9)") << QPointF(215.9, 213.9) << true;
    }
    void hitBox()
    {
        QFETCH(QPointF, at);
        QFETCH(bool, hit);
        QCOMPARE(overCat(at), hit);
        // A press there and a release: the cat talks only on a hit.
        ViewState s;
        RecordingActions act;
        onPress(s, at);
        onRelease(s, 0, act);
        QCOMPARE(act.bubbles.size(), hit ? 1 : 0);
    }

    // Halves go upwards on both sides: -0.5 becomes 0 at x 132 and 0.5 becomes 1 at x 192.
    // std::round would turn -0.5 into -1. The far corners check that the gaze stays within -1 to
    // 1.
    void gaze_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("gx");
        QTest::addColumn<int>("gy");
        QTest::newRow("x 131: left") << QPointF(131, 150) << -1 << 0;
        QTest::newRow("x 132: half a step rounds up to ahead") << QPointF(132, 150) << 0 << 0;
        QTest::newRow("x 191: ahead") << QPointF(191, 150) << 0 << 0;
        QTest::newRow("x 192: right") << QPointF(192, 150) << 1 << 0;
        QTest::newRow("y 123: up") << QPointF(160, 123) << 0 << -1;
        QTest::newRow("y 124: ahead") << QPointF(160, 124) << 0 << 0;
        QTest::newRow("y 178: ahead") << QPointF(160, 178) << 0 << 0;
        QTest::newRow("y 179: down") << QPointF(160, 179) << 0 << 1;
        QTest::newRow("(192, 179): right and down") << QPointF(192, 179) << 1 << 1;
        QTest::newRow("far top-left corner") << QPointF(0, 0) << -1 << -1;
        QTest::newRow("far bottom-right corner") << QPointF(319, 239) << 1 << 1;
    }
    void gaze()
    {
        QFETCH(QPointF, at);
        QFETCH(int, gx);
        QFETCH(int, gy);
        ViewState s;
        RecordingActions act;
        onMove(s, at, {}, 0, act);
        QCOMPARE(s.pupil, (Gaze{gx, gy}));
        QVERIFY(s.mouseIn);
        // One draw is expected even in the rows that look straight ahead, because the pointer
        // coming in is itself a change.
        QCOMPARE(act.draws, 1);
    }

    void moveRedrawsOnlyWhenTheEyesChange()
    {
        Player pl;
        pl.play("m 150 150");
        QCOMPARE(pl.act.draws, 1);  // the pointer came in
        // Both points lie in the "ahead" range, x 132 to 191 and y 124 to 178, so the eyes stay
        // put.
        pl.play("m 151 150; m 190 170");
        QCOMPARE(pl.act.draws, 1);  // same gaze
        pl.play("m 192 170");
        QCOMPARE(pl.act.draws, 2);
        pl.play("l");
        QCOMPARE(pl.act.draws, 3);
        QVERIFY(!pl.s.mouseIn);
        QCOMPARE(pl.s.pupil, Gaze{});
        pl.play("m 150 150");  // back in with the gaze it had before: still redrawn
        QCOMPARE(pl.act.draws, 4);
        QVERIFY(pl.s.mouseIn);
    }

    void strokeLeansAndKicks()
    {
        Player pl;
        // 16 px straight down is enough to pet, so a stroke needs no sideways movement to set a
        // lean.
        pl.play("p 150 150; m 150 166");
        QCOMPARE(pl.s.petLean, -1);
        QCOMPARE(pl.s.petUntil, pl.now + 900);
        QCOMPARE(pl.act.kicks, 1);
        // The pose is timed from the latest stroke move, so petUntil shifts by the 50 ms as well.
        pl.play("t 50; m 168 166");
        QCOMPARE(pl.s.petLean, 1);
        QCOMPARE(pl.s.petUntil, pl.now + 900);
        QCOMPARE(pl.act.kicks, 2);
        pl.play("m 168 230");  // outside the box: no stroke, no kick
        QCOMPARE(pl.act.kicks, 2);
        QCOMPARE(pl.s.petLean, 1);
    }

    void purrEveryFourthMoveAt100ms()
    {
        Player pl;
        pl.play("p 150 150");
        QStringList expected;
        for (int i = 0; i < 13; ++i) {
            // Alternating between 170 and 150 makes each move 20 px inside the box, so the first
            // one already pets. Purrs are due at i = 0, 4, 8 and 12, that is 400 ms apart; 300 ms
            // after a purr is still too early.
            pl.play(QStringLiteral("m %1 150; t 100").arg(i % 2 ? 150 : 170));
            if (i % 4 == 0)
                expected << PURR;
            QCOMPARE(pl.act.bubbles, expected);
        }
    }

    void strokeAccumCarriesOverBetweenStrokes()
    {
        Player pl;
        pl.play("p 150 150; m 166 150; m 170 150; r");
        QVERIFY(pl.s.hearts.empty());
        QCOMPARE(pl.s.strokeAccum, 20.0);
        // The wait outlasts the 900 ms pose. The move back to 150 happens with no press held, and
        // the new press clears petDist but keeps strokeAccum.
        pl.play("t 2000; m 150 150; p 150 150; m 158 150");  // 8 px: not petting yet
        QVERIFY(pl.s.hearts.empty());
        // Values are queued in the order the heart draws them, so reordering the draws in the code
        // breaks the checks below.
        pl.act.rng.push(0.2);   // x
        pl.act.rng.push(0.5);   // vy
        pl.act.rng.push(0.99);  // life
        pl.play("m 165 150");  // 15.001 of travel: petting, and 35 of accumulated stroke
        QCOMPARE(pl.s.hearts.size(), size_t(1));
        const Heart h = pl.s.hearts.front();
        QCOMPARE(h.x, 165 + 0.2 * 10 - 5);
        QCOMPARE(h.y, 150.0 - 8);
        QCOMPARE(h.vy, -1.5);
        QCOMPARE(h.life, 44);
        QCOMPARE(pl.act.rng.draws, 3);
        QCOMPARE(pl.s.strokeAccum, 0.0);
    }

    void heartsEvery22pxOfStroke()
    {
        Player pl;
        // A draw of 0 gives the low end of each range: x 5 left of the pointer, vy -1 and life 30.
        pl.act.rng.fallback = 0.0;
        pl.play("p 150 150; m 150 170");  // 20: petting, no heart yet
        QVERIFY(pl.s.hearts.empty());
        pl.play("m 150 173");  // 23 > 22
        QCOMPARE(pl.s.hearts.size(), size_t(1));
        QCOMPARE(pl.s.hearts.back().life, 30);
        QCOMPARE(pl.s.hearts.back().vy, -1.0);
        QCOMPARE(pl.s.hearts.back().x, 145.0);
        // The first heart reset the count to 0 instead of keeping the 1 px excess; with it kept,
        // this move would reach 23 and make a heart too early.
        pl.play("m 150 151");  // 22: not more than 22
        QCOMPARE(pl.s.hearts.size(), size_t(1));
        pl.play("m 150 152");
        QCOMPARE(pl.s.hearts.size(), size_t(2));
    }

    void heartsStepMovesAndRemoves()
    {
        ViewState s;
        // Fields are x, y, vy and life. The middle heart has one step left, so its removal also
        // shows that the others keep their order.
        s.hearts = {Heart{100, 50, -1.5, 2}, Heart{10, 20, -1, 1}, Heart{30, 40, -2, 3}};
        heartsStep(s);
        QCOMPARE(s.hearts.size(), size_t(2));
        QCOMPARE(s.hearts[0].y, 48.5);
        QCOMPARE(s.hearts[0].x, 100.0);
        QCOMPARE(s.hearts[0].life, 1);
        QCOMPARE(s.hearts[1].y, 38.0);
        // The first heart runs out now; the other has moved twice, 40 - 2 - 2 = 36, with one step
        // left.
        heartsStep(s);
        QCOMPARE(s.hearts.size(), size_t(1));
        QCOMPARE(s.hearts[0].y, 36.0);
    }

    void leaveLeavesPoseAndStrokeTravel()
    {
        Player pl;
        // Leaving clears only the travel that decides between tap and stroke; the pose and the
        // progress towards the next heart stay.
        pl.play("p 150 150; m 150 170; l");
        QCOMPARE(pl.s.strokeAccum, 20.0);
        QCOMPARE(pl.s.petUntil, pl.now + 900);
        QCOMPARE(pl.s.petDist, 0.0);
    }
};

QTEST_MAIN(TstPetting)
#include "tst_petting.moc"
