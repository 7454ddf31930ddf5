// SPDX-License-Identifier: MIT
// The tick, the display-frame loop and the start-up order.
#include "support/FakeBridge.h"
#include "support/FakeTime.h"
#include "support/PixelCheck.h"
#include "view/PetCore.h"
#include "view/cat/CatPainter.h"
#include "view/settings/SettingsStore.h"
#include "view/stage/Stage.h"

#include <QtTest>

#include <algorithm>

using namespace wumble;
using namespace wumble::test;

namespace {

struct Rig {
    FakeTime time;
    ScriptedRandom rng;
    MemoryStore store;
    FakeBridge bridge;  // never answers: no test reaches the network
    PetCore core{time, rng, time, store, &bridge};
};

}  // namespace

class TstStage : public QObject {
    Q_OBJECT
private slots:
    void tickFrameAndBlink()
    {
        ViewState s;
        // Blink draws: 0.1 (blink), none on the tick that ends it, 0.5, 0.14 (blink).
        ScriptedRandom rng{0.1, 0.5, 0.14, 0.9};
        tickStep(s, rng);
        QCOMPARE(s.tick, qint64(1));
        QCOMPARE(s.frame, 1);
        QCOMPARE(s.blink, 1);
        QCOMPARE(rng.draws, 1);
        tickStep(s, rng);  // ends the blink without a draw
        QCOMPARE(s.frame, 0);
        QCOMPARE(s.blink, 0);
        QCOMPARE(rng.draws, 1);
        tickStep(s, rng);  // 0.5: no blink
        QCOMPARE(s.blink, 0);
        tickStep(s, rng);  // 0.14 < 0.15: blink
        QCOMPARE(s.blink, 1);
        QCOMPARE(s.frame, 0);
        QCOMPARE(rng.draws, 3);
    }

    void neverTwoBlinksInARow()
    {
        ViewState s;
        ScriptedRandom rng;
        rng.fallback = 0.0;  // every draw asks for a blink
        int prev = 0;
        for (int i = 0; i < 50; ++i) {
            tickStep(s, rng);
            QVERIFY(!(prev == 1 && s.blink == 1));
            QCOMPARE(s.frame, int(s.tick % 2));
            prev = s.blink;
        }
        QCOMPARE(rng.draws, 25);
    }

    void firstRedrawDuringStartUp()
    {
        Rig r;
        r.core.start();
        QCOMPARE(r.core.drawCount(), 1);
        QCOMPARE(r.core.surface().pixelColor(0, 0).alpha(), 255);
        const auto& st = r.core.state();
        QCOMPARE(st.tick, qint64(0));
        QCOMPARE(st.frame, 0);
        QCOMPARE(st.blink, 0);
        QCOMPARE(st.bg, 0);
        QCOMPARE(st.weather, 0);
        QCOMPARE(st.CAT_NAME, QStringLiteral("wumble"));
    }

    void startUpArmsTheTimers()
    {
        Rig r;
        r.core.start();
        auto periods = r.time.periods();
        std::sort(periods.begin(), periods.end());
        // carry sampler, tick, first chatter, calendar refresh
        const std::vector<qint64> expected{40, 700, 5000, 1800000};
        for (qint64 p : expected)
            QVERIFY2(std::find(periods.begin(), periods.end(), p) != periods.end(), qPrintable(QString::number(p)));
        r.time.advance(700);
        QCOMPARE(r.core.state().tick, qint64(1));
        QCOMPARE(r.core.state().frame, 1);
    }

    // Every tick redraws: the room's cloud drifts one cell a tick, so the
    // picture changes with each.
    void tickRedraws()
    {
        Rig r;
        r.core.start();
        QCOMPARE(cellHex(r.core.surface(), 98, 26), QStringLiteral("#ffffff"));
        for (int t = 1; t <= 3; ++t) {
            const QImage before = r.core.surface().image();
            r.time.advance(700);
            QVERIFY(r.core.surface().image() != before);
            QCOMPARE(cellHex(r.core.surface(), 97 + t, 26), QStringLiteral("#8ecae6"));
            QCOMPARE(cellHex(r.core.surface(), 98 + t, 26), QStringLiteral("#ffffff"));
        }
    }

    void kickWhileRunningRequestsNoSecondFrame()
    {
        Rig r;
        r.core.start();
        auto& s = r.core.state();
        s.hearts.push_back({100, 100, -1, 2});
        r.core.kickAnim();
        r.core.kickAnim();
        QCOMPARE(r.time.pendingFrames(), 1);
        r.time.runFrame();
        r.core.kickAnim();
        QCOMPARE(r.time.pendingFrames(), 1);
        QCOMPARE(s.hearts.front().y, 99.0);
    }

    void lastStepDrawsThenGoesIdle()
    {
        Rig r;
        r.core.start();
        auto& s = r.core.state();
        s.hearts.push_back({100, 100, -1, 2});
        r.core.kickAnim();
        const int before = r.core.drawCount();
        QCOMPARE(r.time.runFrame(), 1);  // life 1: still one heart
        QVERIFY(s.rafOn);
        QCOMPARE(r.time.runFrame(), 1);  // life 0: removed, last draw, idle
        QVERIFY(s.hearts.empty());
        QVERIFY(!s.rafOn);
        QCOMPARE(r.core.drawCount(), before + 2);
        QCOMPARE(r.time.pendingFrames(), 0);
    }

    void loopRunsWhileDeadlinesLieAhead_data()
    {
        QTest::addColumn<bool>("landing");
        QTest::newRow("landUntil ahead") << true;
        QTest::newRow("petUntil ahead") << false;
    }
    void loopRunsWhileDeadlinesLieAhead()
    {
        QFETCH(bool, landing);
        Rig r;
        r.core.start();
        auto& s = r.core.state();
        const qint64 until = r.time.steadyMs() + 100;
        (landing ? s.landUntil : s.petUntil) = until;
        r.core.kickAnim();
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(r.time.runFrame(16), 1);
            QVERIFY(s.rafOn);
        }
        r.time.runFrame(16);  // now = until + 12: the loop stops
        QVERIFY(!s.rafOn);
        QCOMPARE(r.time.pendingFrames(), 0);
    }

    // While the cat is carried the loop draws every display frame, with no
    // deadline or heart to keep it going.
    void loopRunsWhileCarried()
    {
        Rig r;
        r.core.start();
        auto& s = r.core.state();
        s.carried = true;
        r.core.kickAnim();
        const int before = r.core.drawCount();
        // (No time passes: the carry sampler would drop a cat whose window
        // has no position.)
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(r.time.runFrame(), 1);
            QVERIFY(s.rafOn);
        }
        QCOMPARE(r.core.drawCount(), before + 5);
        s.carried = false;
        r.time.runFrame();
        QVERIFY(!s.rafOn);
        QCOMPARE(r.time.pendingFrames(), 0);
    }

    void sceneChangeShowsAtOnceAndKeepsTick()
    {
        Rig r;
        r.core.start();
        r.time.advance(700 * 3);
        r.core.state().bg = 2;
        r.core.draw();
        QCOMPARE(r.core.state().tick, qint64(3));
        // The meadow at tick 3 with the cat over it, and nothing else.
        Surface want;
        meadow(want, 3, r.core.state().weather);
        paintCat(want, r.core.state(), r.time.steadyMs());
        QVERIFY(r.core.surface().image() == want.image());
    }

    // A redraw between ticks puts back the scene only where the cat layer
    // was and paints the cat layer again; the window is told only the parts
    // that changed. Through carrying, falling, hearts, petting, ticks and
    // scene changes, every redraw must give the picture of a full redraw, and
    // every changed pixel must lie in a part the window is told of.
    void redrawMatchesAFullRedrawAndNamesWhatChanged()
    {
        Rig r;
        QPointF window(300, 200);
        r.core.hooks().windowPosition = [&window]() -> std::optional<QPointF> { return window; };
        QImage before(Surface::W, Surface::H, QImage::Format_ARGB32_Premultiplied);
        before.fill(Qt::transparent);
        int checked = 0;
        r.core.hooks().surfaceChanged = [&] {
            const QImage& now = r.core.surface().image();
            Surface full;
            BACKGROUNDS[std::clamp(r.core.state().bg, 0, 2)](full, r.core.state().tick, r.core.state().weather);
            paintCat(full, r.core.state(), r.time.steadyMs());
            QVERIFY2(full.image() == now, qPrintable(QStringLiteral("draw %1").arg(r.core.drawCount())));
            const std::vector<QRect>& told = r.core.changedRects();
            for (int y = 0; y < Surface::H; ++y) {
                const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(now.constScanLine(y));
                for (int x = 0; x < Surface::W; ++x) {
                    if (a[x] == b[x])
                        continue;
                    const bool inside = std::any_of(told.begin(), told.end(),
                                                    [x, y](const QRect& t) { return t.contains(x, y); });
                    QVERIFY2(inside, qPrintable(QStringLiteral("draw %1: (%2, %3) changed unannounced")
                                                    .arg(r.core.drawCount()).arg(x).arg(y)));
                }
            }
            before = now.copy();
            ++checked;
        };
        r.core.start();
        auto frames = [&r](int n) {
            for (int i = 0; i < n; ++i)
                r.time.runFrame(16);
        };
        // Carried to the right and up, let go, falling and landing.
        for (int i = 0; i < 12; ++i) {
            window += QPointF(9, -3);
            r.core.windowMoved();
            frames(3);
        }
        frames(40);
        // Hearts rising while the cat is petted, across a tick.
        r.core.state().petUntil = r.time.nowMs() + 900;
        for (int i = 0; i < 4; ++i)
            r.core.state().hearts.push_back(Heart{130.0 + 10 * i, 150, -1.5, 30 + 5 * i});
        r.core.kickAnim();
        frames(60);
        // Another scene and weather, then carried again in it.
        r.core.swatch(LookField::Bg, 2);
        r.core.swatch(LookField::Weather, 3);
        for (int i = 0; i < 6; ++i) {
            window += QPointF(-12, 4);
            r.core.windowMoved();
            frames(3);
        }
        frames(30);
        r.core.stepScene();
        r.time.advance(1400);
        // Every scene in every weather across ticks, with a blink on the
        // way: the pieces that move with the tick (clouds, rain, birds,
        // the candle) and the ones drawn on some ticks only.
        for (int bg = 0; bg < 3; ++bg) {
            r.core.swatch(LookField::Bg, bg);
            for (int weather = 0; weather < 4; ++weather) {
                r.core.swatch(LookField::Weather, weather);
                r.time.advance(700 * 13);
            }
        }
        QVERIFY(checked > 300);
    }
};

QTEST_MAIN(TstStage)
#include "tst_stage.moc"
