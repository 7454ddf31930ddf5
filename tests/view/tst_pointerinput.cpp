// SPDX-License-Identifier: MIT
// Real mouse events on the window reach the pet's handlers once each, in
// window coordinates, also over child widgets; a moved window lifts the cat.
#define QTEST_QPA_MOUSE_HANDLING  // deliver through the window, as the system does
#include "support/FakeTime.h"
#include "view/PetView.h"
#include "view/speech/SpeechBubble.h"
#include "view/settings/SettingsStore.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace wumble;
using namespace wumble::test;

namespace {

struct ViewRig {
    FakeTime time;
    ScriptedRandom rng;
    MemoryStore store;
    PetView view{time, rng, store, nullptr};

    ViewRig()
    {
        view.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        view.setFixedSize(320, 240);
        view.move(200, 200);
    }
    bool show()
    {
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return false;
        view.startNow();
        return view.core().started();
    }
    ViewState& s() { return view.core().state(); }
};

}  // namespace

class TstPointerInput : public QObject {
    Q_OBJECT
private slots:
    void onTheView()
    {
        ViewRig r;
        QVERIFY(r.show());
        QTest::mouseMove(&r.view, QPoint(192, 179));
        QVERIFY(r.s().mouseIn);
        QCOMPARE(r.s().pupil, (Gaze{1, 1}));

        QTest::mousePress(&r.view, Qt::LeftButton, {}, QPoint(150, 150));
        QCOMPARE(r.s().petDist, 0.001);
        QTest::mouseMove(&r.view, QPoint(157, 150));
        QTest::mouseMove(&r.view, QPoint(160, 155));
        QCOMPARE(r.s().petDist, 15.001);
        QCOMPARE(r.s().petUntil, r.time.steadyMs() + 900);
        QCOMPARE(r.s().petLean, -1);
        QTest::mouseRelease(&r.view, Qt::LeftButton, {}, QPoint(160, 155));
        QCOMPARE(r.s().petDist, 0.0);

        // Any button counts.
        QTest::mousePress(&r.view, Qt::RightButton, {}, QPoint(200, 100));
        QCOMPARE(r.s().petDist, 0.001);
        QTest::mouseRelease(&r.view, Qt::RightButton, {}, QPoint(200, 100));
    }

    void overChildWidgets()
    {
        ViewRig r;
        // A button takes the mouse for itself; a label passes it to its parent.
        auto* button = new QPushButton(QStringLiteral("x"), &r.view);
        button->setGeometry(140, 140, 60, 60);
        auto* label = new QLabel(QStringLiteral("y"), &r.view);
        label->setGeometry(10, 10, 50, 50);
        QVERIFY(r.show());

        QTest::mouseMove(button, QPoint(52, 39));  // window (192, 179)
        QCOMPARE(r.s().pupil, (Gaze{1, 1}));
        QTest::mouseMove(label, QPoint(1, 1));  // window (11, 11)
        QCOMPARE(r.s().pupil, (Gaze{-1, -1}));

        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));  // window (150, 150)
        QCOMPARE(r.s().petDist, 0.001);
        QTest::mouseMove(button, QPoint(20, 16));  // 10 + 6 over the cat
        QCOMPARE(r.s().petDist, 16.001);
        QVERIFY(r.s().petUntil > r.time.steadyMs());
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(20, 16));
        QCOMPARE(r.s().petDist, 0.0);

        // A child added after start-up is covered as well.
        auto* late = new QPushButton(QStringLiteral("z"), &r.view);
        late->setGeometry(200, 100, 40, 40);
        late->show();
        QTest::mousePress(late, Qt::LeftButton, {}, QPoint(5, 5));  // window (205, 105): on the cat's box
        QCOMPARE(r.s().petDist, 0.001);
        QTest::mouseRelease(late, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mousePress(late, Qt::LeftButton, {}, QPoint(30, 30));  // window (230, 130): off the cat
        QCOMPARE(r.s().petDist, 0.0);
        QTest::mouseRelease(late, Qt::LeftButton, {}, QPoint(30, 30));
    }

    void leavingTheWindow()
    {
        ViewRig r;
        QVERIFY(r.show());
        QTest::mousePress(&r.view, Qt::LeftButton, {}, QPoint(150, 150));
        QTest::mouseMove(&r.view, QPoint(192, 179));
        QVERIFY(r.s().mouseIn);
        const qint64 draws = r.view.core().drawCount();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(r.view.windowHandle(), &leave);
        QVERIFY(!r.s().mouseIn);
        QCOMPARE(r.s().pupil, Gaze{});
        QCOMPARE(r.s().petDist, 0.0);
        QCOMPARE(r.view.core().drawCount(), draws + 1);
        QTest::mouseRelease(&r.view, Qt::LeftButton, {}, QPoint(150, 150));
    }

    // With a button held the window system keeps the pointer's moves coming
    // after it has left the window and holds the leave back until the
    // release; the first move or release outside stands for the leave.
    void leavingWithTheButtonHeld_data()
    {
        QTest::addColumn<bool>("moveOut");
        QTest::addColumn<bool>("comeBack");
        QTest::newRow("move out, release outside") << true << false;
        QTest::newRow("release outside") << false << false;
        QTest::newRow("move out and back over the cat, release") << true << true;
    }
    void leavingWithTheButtonHeld()
    {
        QFETCH(bool, moveOut);
        QFETCH(bool, comeBack);
        ViewRig r;
        QVERIFY(r.show());
        QTest::mouseMove(&r.view, QPoint(145, 155));
        QTest::mousePress(&r.view, Qt::LeftButton, {}, QPoint(145, 155));
        QVERIFY(r.s().mouseIn);
        QCOMPARE(r.s().petDist, 0.001);
        if (moveOut) {
            const qint64 draws = r.view.core().drawCount();
            QTest::mouseMove(&r.view, QPoint(150, 260));
            QVERIFY(!r.s().mouseIn);
            QCOMPARE(r.s().pupil, Gaze{});
            QCOMPARE(r.s().petDist, 0.0);
            QCOMPARE(r.view.core().drawCount(), draws + 1);
            QTest::mouseMove(&r.view, QPoint(-30, 280));  // still outside: nothing
            QVERIFY(!r.s().mouseIn);
            QCOMPARE(r.view.core().drawCount(), draws + 1);
        }
        QPoint releaseAt(-30, 280);
        if (comeBack) {
            // The stroke ended with the leave and does not resume.
            QTest::mouseMove(&r.view, QPoint(150, 150));
            QTest::mouseMove(&r.view, QPoint(175, 150));
            QVERIFY(r.s().mouseIn);
            QCOMPARE(r.s().petDist, 0.0);
            QCOMPARE(r.s().petUntil, qint64(0));
            releaseAt = QPoint(175, 150);
        }
        QTest::mouseRelease(&r.view, Qt::LeftButton, {}, releaseAt);
        QCOMPARE(r.s().mouseIn, comeBack);
        QCOMPARE(r.s().petDist, 0.0);
        QVERIFY(!r.view.bubble()->isVisible());

        // In again, the eyes follow the pointer.
        QTest::mouseMove(&r.view, QPoint(192, 179));
        QVERIFY(r.s().mouseIn);
        QCOMPARE(r.s().pupil, (Gaze{1, 1}));
    }

    void noHandlersBeforeStartUp()
    {
        FakeTime time;
        ScriptedRandom rng;
        MemoryStore store;
        PetView view{time, rng, store, nullptr};
        view.setFixedSize(320, 240);
        view.setAttribute(Qt::WA_DontShowOnScreen);  // shown, but never exposed: never started
        view.show();
        QVERIFY(view.windowHandle());
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(150, 150));
        QCOMPARE(view.core().state().petDist, 0.0);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(150, 150));
    }

    void movingTheWindowLiftsTheCat()
    {
        ViewRig r;
        QVERIFY(r.show());
        QTest::qWait(120);  // a few samples of the resting window
        QVERIFY(!r.s().carried);
        r.view.move(r.view.pos() + QPoint(12, 0));
        QTRY_VERIFY_WITH_TIMEOUT(r.s().carried, 2000);
        QCOMPARE(r.s().liftY, -26.0);
        QVERIFY(r.s().wobAmp > 0);
    }
};

QTEST_MAIN(TstPointerInput)
#include "tst_pointerinput.moc"
