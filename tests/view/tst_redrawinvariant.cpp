// SPDX-License-Identifier: MIT
// The window's picture is always what a full repaint of the same state
// shows. Long seeded random runs of ticks, display frames, carries and falls,
// strokes and taps, bubbles, hover, the editor and scene changes; after every
// step the window's backing store, device pixel for device pixel, must equal
// the one a full repaint of the window leaves, and every redraw's picture
// must be the one painted afresh from the state. CTest runs this at several
// scale factors (QT_SCALE_FACTOR), fractional ones among them.
//
// WUMBLE_REDRAW_SEED=<n> runs that one seed only (a failure names its seed);
// WUMBLE_REDRAW_STEPS=<n> sets the length of each run. A failure saves both
// pictures under <build>/pictures/redraw/.
//
// Nothing here runs the event loop: the view's own timers (tick, display
// frames, bubble timeouts) never fire by themselves, and the test calls what
// they would call, so a seed always gives the same run. The one exception is
// crossingMonitors, run in a real X window only, which waits for the window
// manager to have moved and resized the window before each check.
#include "bridge/HostBridge.h"
#include "support/FakeTime.h"
#include "view/PetView.h"
#include "view/cat/CatPainter.h"
#include "view/controls/ToolColumns.h"
#include "view/controls/X11Window.h"
#include "view/editor/EditorPanel.h"
#include "view/settings/SettingsStore.h"
#include "view/speech/SpeechBubble.h"
#include "view/stage/Stage.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <memory>
#include <random>

using namespace wumble;
using namespace wumble::test;

namespace {

// The view's randomness (weather, blinks, lines), from the run's seed.
class SeededRandom final : public Random {
public:
    explicit SeededRandom(std::uint64_t seed) : gen_(seed) {}
    double next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }

private:
    std::mt19937_64 gen_;
};

const QStringList LINES = {
    QStringLiteral("mrrp"),
    QStringLiteral("the sun is warm on the sill today"),
    QStringLiteral("I have been thinking about fish. Not any fish in particular, just the idea of fish, and "
                   "how it would be to have one now."),
    QStringLiteral("ÆØÅ ñ ü — “quoted” 🐟"),
    QStringLiteral("Supercalifragilisticexpialidociouslylongwordthatoverflows"),
    QStringLiteral("a\nb\tc   d"),
};

void sendKey(QWidget* to, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

class Run {
public:
    // `frameless`: without the window manager's frame, as the program's
    // window.
    explicit Run(std::uint64_t seed, bool frameless = false) : rng_(seed), pick_(seed ^ 0x9e3779b97f4a7c15ULL)
    {
        view_ = std::make_unique<PetView>(time_, rng_, store_, &bridge_);
        if (frameless)
            view_->setWindowFlag(Qt::FramelessWindowHint);
        // Every fourth seed stretches the picture over a larger window, where
        // a surface pixel is not a whole number of logical pixels either.
        view_->setFixedSize(seed % 4 == 0 ? QSize(400, 300) : QSize(320, 240));
        view_->move(100, 100);
        view_->show();
        if (!QTest::qWaitForWindowExposed(view_.get()))
            qWarning("the view was not exposed");
        // In a real X window: a round trip to the X server, then what the
        // window manager did on mapping the window (focus, stacking, state)
        // is handled before the first step, so no event of it is left over.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QGuiApplication::sync();
        view_->startNow();
        QApplication::setActiveWindow(view_.get());
        // Every redraw is also checked against a picture painted afresh, on
        // a new surface, from the state and the time it was drawn for.
        ViewHooks& hooks = view_->core().hooks();
        hooks.surfaceChanged = [this, shown = hooks.surfaceChanged] {
            const PetCore& core = view_->core();
            const ViewState& s = core.state();
            Surface fresh;
            BACKGROUNDS[std::size_t(std::clamp(s.bg, 0, 2))](fresh, s.tick, s.weather);
            paintCat(fresh, s, time_.steadyMs());
            if (fresh.image() != view_->core().surface().image() && !stale_)
                stale_ = core.drawCount();
            shown();
        };
    }

    // The first redraw whose picture was not the one painted afresh.
    std::optional<qint64> stale() const { return stale_; }

    PetView& view() { return *view_; }

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            time_.advance(700);
            view_->core().onTick();
        }
    }

    // One carry sample, 40 ms after the last.
    void sample()
    {
        time_.advance(40);
        view_->core().carrySample();
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            time_.advance(16);
            view_->core().anim();
        }
    }

    // One random step; returns what it did, for the failure message.
    QString step()
    {
        PetCore& core = view_->core();
        switch (below(13)) {
        case 0:
        case 1: {
            ticks(1);
            return QStringLiteral("tick");
        }
        case 2: {
            const int n = 1 + below(12);
            frames(n);
            return QStringLiteral("%1 frames").arg(n);
        }
        case 3: {
            // The window is dragged for a few samples, then let go: the cat
            // swings, and falls once the window rests.
            const int n = 1 + below(8);
            for (int i = 0; i < n; ++i) {
                view_->move(view_->pos() + QPoint(below(41) - 20, below(31) - 15));
                time_.advance(40);
                core.carrySample();
                if (chance(0.5))
                    frames(1);
            }
            return QStringLiteral("carry %1").arg(n);
        }
        case 4: {
            // Resting samples: a carried cat is let go and falls.
            for (int i = 0; i < 4; ++i) {
                time_.advance(40);
                core.carrySample();
            }
            frames(below(20));
            return QStringLiteral("rest and fall");
        }
        case 5: {
            // A stroke across the cat: the pose, purrs and hearts.
            QPointF p(130 + below(80), 110 + below(90));
            const int n = 2 + below(10);
            for (int i = 0; i < n; ++i) {
                const QPointF d(below(25) - 12, below(11) - 5);
                p += d;
                time_.advance(16);
                core.onMove(p, d);
                if (chance(0.5))
                    frames(1);
            }
            return QStringLiteral("stroke %1").arg(n);
        }
        case 6: {
            const QPointF p(130 + below(80), 110 + below(90));
            core.onMove(p, QPointF(1, 0));
            core.onPress(p);
            time_.advance(80);
            core.onRelease();
            return QStringLiteral("tap");
        }
        case 7: {
            // The pointer anywhere: the gaze follows it; sometimes it leaves.
            if (chance(0.2)) {
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(view_.get(), &leave);
                core.onLeave();
                return QStringLiteral("leave");
            }
            const QPointF p(below(320), below(240));
            QEnterEvent enter(p, p, view_->mapToGlobal(p));
            QApplication::sendEvent(view_.get(), &enter);
            core.onMove(p, QPointF(1, 1));
            return QStringLiteral("pointer at %1,%2").arg(p.x()).arg(p.y());
        }
        case 8: {
            if (chance(0.4)) {
                core.hooks().hideBubble();
                return QStringLiteral("bubble hidden");
            }
            const QString& line = LINES.at(below(int(LINES.size())));
            core.showBubble(line, 3000, chance(0.2));
            return QStringLiteral("bubble \"%1\"").arg(line.left(20).simplified());
        }
        case 9: {
            const LookField field = LookField(below(4));
            const int count = field == LookField::Design ? 3 : field == LookField::Cat ? 4
                              : field == LookField::Bg  ? SCENE_COUNT
                                                        : WEATHER_COUNT;
            const int index = below(count);
            QTest::mouseClick(view_->tools()->swatch(field, index), Qt::LeftButton);
            return QStringLiteral("swatch %1 %2").arg(int(field)).arg(index);
        }
        case 10: {
            QWidget* focus = QApplication::focusWidget();
            sendKey(focus ? focus : view_.get(), Qt::Key_B, QStringLiteral("b"));
            return QStringLiteral("key b");
        }
        case 11: {
            QTest::mouseClick(view_->tools()->editorButton(), Qt::LeftButton);
            return QStringLiteral("editor button");
        }
        default:
            return editorStep();
        }
    }

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(pick_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(pick_) < p; }

    QString editorStep()
    {
        EditorPanel* panel = view_->panel();
        if (!panel->isVisible()) {
            QTest::mouseClick(view_->tools()->editorButton(), Qt::LeftButton);
            return QStringLiteral("editor opened");
        }
        switch (below(4)) {
        case 0:
            panel->nameBox()->setFocus();
            sendKey(panel->nameBox(), Qt::Key_A, QStringLiteral("a"));
            return QStringLiteral("name typed");
        case 1:
            panel->lines()->setFocus();
            for (int i = 0; i < 1 + below(6); ++i) {
                sendKey(panel->lines(), Qt::Key_Return, QStringLiteral("\r"));
                sendKey(panel->lines(), Qt::Key_M, QStringLiteral("m"));
            }
            return QStringLiteral("lines typed");
        case 2:
            QTest::mouseClick(panel->saveLines(), Qt::LeftButton);
            return QStringLiteral("saved");
        default:
            QTest::mouseClick(panel->resetLines(), Qt::LeftButton);
            return QStringLiteral("reset");
        }
    }

    FakeTime time_;
    SeededRandom rng_;
    MemoryStore store_;
    CommandBridge bridge_{std::make_shared<FailingFetcher>()};
    std::unique_ptr<PetView> view_;
    std::mt19937_64 pick_;
    std::optional<qint64> stale_;
};

// The window's picture, every device pixel of it, once what is posted has
// been handled: a shown overlay posts its repaint while the posted events
// are handled, so a few rounds. In a real X window it is read back from the
// X server: the grab's reply comes after the server has handled every
// request sent before it, the window's last update among them. The offscreen
// platform's grab holds only as many device pixels as the window has logical
// ones (the top left 320x240 of a 480x360 window at 150 %), so there the
// backing store's own image is read.
QImage backingStore(PetView& v)
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        QPaintDevice* store = v.backingStore()->paintDevice();
        if (store->devType() != QInternal::Image)
            qFatal("the offscreen backing store is not an image");
        // A deep copy: the store's image wraps memory the next paint writes.
        return static_cast<const QImage*>(store)->copy().convertToFormat(QImage::Format_RGB32);
    }
    return v.screen()->grabWindow(v.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Pictures go under <build>/pictures/redraw/, or under
// <build>/pictures/realwindow/ when the window is a real X window.
void savePicture(const QImage& img, const QString& name)
{
    const QByteArray dir = qgetenv("WUMBLE_BINARY_DIR");
    if (dir.isEmpty())
        return;
    const bool real = QGuiApplication::platformName() == QLatin1String("xcb");
    const QString path = QString::fromLocal8Bit(dir) + QStringLiteral("/pictures/") +
                         (real ? QStringLiteral("realwindow") : QStringLiteral("redraw"));
    QDir().mkpath(path);
    img.save(path + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Where two pictures of one size differ first, or nothing.
std::optional<QPoint> firstDifference(const QImage& a, const QImage& b)
{
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (ra[x] != rb[x])
                return QPoint(x, y);
    }
    return std::nullopt;
}

// The window as shown against the same window after a full repaint: where
// they differ first, with both colours, or nothing. Both pictures are saved
// as <name>-shown and <name>-full when they differ, and also when they agree
// if `keep`.
std::optional<QString> differsFromFullRepaint(PetView& v, const QString& name, bool keep)
{
    const QImage shown = backingStore(v);
    v.repaint();
    const QImage full = backingStore(v);
    const QSize device = (QSizeF(v.size()) * v.devicePixelRatioF()).toSize();
    if (shown.size() != device || full.size() != device)
        return QStringLiteral("the window's pictures are %1x%2 and %3x%4 device pixels, not %5x%6")
            .arg(shown.width())
            .arg(shown.height())
            .arg(full.width())
            .arg(full.height())
            .arg(device.width())
            .arg(device.height());
    const std::optional<QPoint> at = firstDifference(shown, full);
    if (at || keep) {
        savePicture(shown, name + QStringLiteral("-shown"));
        savePicture(full, name + QStringLiteral("-full"));
    }
    if (!at)
        return std::nullopt;
    return QStringLiteral("device pixel (%1, %2) shows %3 where a full repaint shows %4")
        .arg(at->x())
        .arg(at->y())
        .arg(shown.pixelColor(*at).name(), full.pixelColor(*at).name());
}

// The screen whose device pixels hold `p` (Qt keeps a screen's top-left
// corner in device pixels and scales its size).
QScreen* screenAtDevice(QPoint p)
{
    for (QScreen* s : QGuiApplication::screens())
        if (QRect(s->geometry().topLeft(), (QSizeF(s->size()) * s->devicePixelRatio()).toSize()).contains(p))
            return s;
    return nullptr;
}

// Waits until the X server has the window where it was asked to go and at
// the device size of its logical size, and Qt has the window on the screen
// that holds its centre: a window manager applies requests in its own time,
// and Qt learns of them after. False after 5 s.
bool settled(PetView& v, std::optional<QPoint> origin = std::nullopt)
{
    for (int i = 0; i < 1000; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const auto g = x11Geometry(v.windowHandle());
        const QSize device = (QSizeF(v.size()) * v.devicePixelRatioF()).toSize();
        if (g && g->size == device && (!origin || g->origin == *origin)
            && v.screen() == screenAtDevice(QRect(g->origin, g->size).center()))
            return true;
        QTest::qWait(5);
    }
    const auto g = x11Geometry(v.windowHandle());
    qWarning() << "the window is at" << (g ? g->origin : QPoint()) << (g ? g->size : QSize()) << "in the X server,"
               << v.size() << "logical at" << v.devicePixelRatioF() << "in Qt";
    return false;
}

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

}  // namespace

class TstRedrawInvariant : public QObject {
    Q_OBJECT
private slots:
    void theWindowIsAlwaysAFullRepaint()
    {
        std::vector<std::uint64_t> seeds;
        bool picked = false;
        const int one = qEnvironmentVariableIntValue("WUMBLE_REDRAW_SEED", &picked);
        if (picked)
            seeds.push_back(std::uint64_t(one));
        else
            seeds = {1, 2, 3, 4};
        const int steps = envInt("WUMBLE_REDRAW_STEPS", 400);
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));

        for (const std::uint64_t seed : seeds) {
            Run run(seed);
            PetView& v = run.view();
            QStringList done;
            for (int i = 0; i <= steps; ++i) {
                done << (i == 0 ? QStringLiteral("start") : run.step());
                if (run.stale())
                    QFAIL(qPrintable(QStringLiteral("seed %1 (WUMBLE_REDRAW_SEED=%1), step %2: redraw %3 is not the "
                                                    "picture painted afresh; last steps: %4")
                                         .arg(seed)
                                         .arg(i)
                                         .arg(*run.stale())
                                         .arg(done.mid(std::max<qsizetype>(0, done.size() - 6))
                                                  .join(QStringLiteral("; ")))));
                const QString name = QStringLiteral("scale%1-seed%2-step%3").arg(scale).arg(seed).arg(i);
                const std::optional<QString> differs = differsFromFullRepaint(v, name, false);
                if (!differs)
                    continue;
                const QString last = done.mid(std::max<qsizetype>(0, done.size() - 6)).join(QStringLiteral("; "));
                const QString msg =
                    QStringLiteral("seed %1 (WUMBLE_REDRAW_SEED=%1), scale %2, step %3: %4; last steps: %5")
                        .arg(seed)
                        .arg(scale)
                        .arg(i)
                        .arg(*differs, last);
                QFAIL(qPrintable(msg));
            }
        }
    }

    // One named scenario, run as well in a real X window under Xvfb and
    // openbox (tests/e2e/full_repaint_test.sh): a line said, the scene and
    // the weather changed under its bubble, rain under it, the next line
    // said, the bubble hidden, then ticks and display frames. After each
    // step the window must show exactly what a full repaint shows; both
    // pictures of every step are kept in a real window.
    void bubbleAndSceneChangeUnderIt()
    {
        Run run(1);
        PetView& v = run.view();
        PetCore& core = v.core();
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
        const bool keep = QGuiApplication::platformName() == QLatin1String("xcb");
        // The window runs at the scale asked for (the X server's own
        // resolution adds nothing to it).
        QCOMPARE(v.devicePixelRatioF(), scale.toDouble());
        int step = 0;
        const auto check = [&](const QString& what) {
            const QString name = QStringLiteral("scale%1-%2-%3")
                                     .arg(scale)
                                     .arg(++step, 2, 10, QLatin1Char('0'))
                                     .arg(QString(what).replace(QLatin1Char(' '), QLatin1Char('-')));
            const std::optional<QString> differs = differsFromFullRepaint(v, name, keep);
            return differs ? QStringLiteral("scale %1, after \"%2\": %3").arg(scale, what, *differs) : QString();
        };
#define CHECK(what)                                         \
    do {                                                    \
        const QString failed = check(QStringLiteral(what)); \
        if (!failed.isEmpty())                              \
            QFAIL(qPrintable(failed));                      \
    } while (false)

        CHECK("start");
        // A line of one row whose bubble's edges, at 125 % and at 150 %, fall
        // inside device pixels.
        core.showBubble(QStringLiteral("the sun is warm"), 60000);
        QVERIFY(v.bubble()->isVisible());
        CHECK("line said");

        // The scene key as the user types it, to whichever widget has the
        // keyboard focus.
        const int bg = core.state().bg;
        QWidget* focus = QApplication::focusWidget();
        sendKey(focus ? focus : &v, Qt::Key_B, QStringLiteral("b"));
        QCOMPARE(core.state().bg, (bg + 1) % SCENE_COUNT);
        QVERIFY(v.bubble()->isVisible());
        CHECK("scene key under the bubble");
        // Then the meadow, by its swatch: outdoors, where rain shows.
        const int meadow = 2;
        QVERIFY(core.state().bg != meadow);
        QTest::mouseClick(v.tools()->swatch(LookField::Bg, meadow), Qt::LeftButton);
        QCOMPARE(core.state().bg, meadow);
        QVERIFY(v.bubble()->isVisible());
        CHECK("scene swatch under the bubble");

        // Rain (or a sunshower if it rains already): drops move under the
        // bubble's edges on every tick.
        const int rainy = core.state().weather == 2 ? 3 : 2;
        QTest::mouseClick(v.tools()->swatch(LookField::Weather, rainy), Qt::LeftButton);
        QCOMPARE(core.state().weather, rainy);
        QVERIFY(v.bubble()->isVisible());
        CHECK("weather swatch under the bubble");
        run.ticks(2);
        CHECK("ticks under the bubble");

        // The next line, in a larger bubble whose right edge falls inside a
        // device pixel at 125 % as it hides.
        core.showBubble(LINES.at(1), 60000);
        QVERIFY(v.bubble()->isVisible());
        CHECK("next line said");

        core.hooks().hideBubble();
        QVERIFY(!v.bubble()->isVisible());
        CHECK("bubble hidden");
        run.ticks(3);
        CHECK("ticks");
        run.frames(12);
        CHECK("display frames");
#undef CHECK
    }

    // In a real X window on two monitors, at 100 % and at a larger scale
    // (tests/e2e/monitors_test.sh): a line said, the window moved onto the
    // scaled monitor and back, then carried sideways across the boundary
    // both ways. At every step the window is 320x240 logical pixels on its
    // monitor and shows exactly what a full repaint shows; at every sample of
    // the carry the cat is pulled sideways only, never stretched, as in any
    // sideways carry.
    void crossingMonitors()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("a real X window only");
        QScreen* low = nullptr;
        QScreen* high = nullptr;
        for (QScreen* s : QGuiApplication::screens())
            (s->devicePixelRatio() == 1 ? low : high) = s;
        if (!low || !high)
            QSKIP("needs a monitor at 100 % and one at another scale");
        const double scale = high->devicePixelRatio();
        // Qt keeps a screen's left edge in device pixels.
        const int edge = high->geometry().x();
        QVERIFY2(low->geometry().x() < edge, "the scaled monitor lies right of the other");

        Run run(1, true);
        PetView& v = run.view();
        PetCore& core = v.core();
        QWindow* w = v.windowHandle();
        int step = 0;
        const auto check = [&](const QString& what) -> QString {
            const QString at = QStringLiteral("scale %1, after \"%2\"").arg(scale).arg(what);
            if (!settled(v))
                return at + QStringLiteral(": the window did not reach its size");
            if (v.size() != QSize(Surface::W, Surface::H))
                return at + QStringLiteral(": %1x%2 logical pixels").arg(v.width()).arg(v.height());
            const QString name = QStringLiteral("monitors%1-%2-%3")
                                     .arg(scale)
                                     .arg(++step, 2, 10, QLatin1Char('0'))
                                     .arg(QString(what).replace(QLatin1Char(' '), QLatin1Char('-')));
            const std::optional<QString> differs = differsFromFullRepaint(v, name, true);
            return differs ? at + QStringLiteral(": ") + *differs : QString();
        };
#define CHECK(what)                                         \
    do {                                                    \
        const QString failed = check(QStringLiteral(what)); \
        if (!failed.isEmpty())                                  \
            QFAIL(qPrintable(failed));                          \
    } while (false)
        // Moves the window's top-left corner to device pixel `to` as another
        // program would, and waits for the window manager to have done it.
        const auto place = [&](QPoint to) {
            x11MoveTo(w, to);
            return settled(v, to);
        };

        CHECK("start");
        core.showBubble(QStringLiteral("the sun is warm"), 600000);
        QVERIFY(place(QPoint(edge + 200, 300)));
        CHECK("moved onto the scaled monitor");
        QCOMPARE(v.screen(), high);
        QVERIFY(place(QPoint(200, 300)));
        CHECK("moved back");
        QCOMPARE(v.screen(), low);

        // The cat rests again, then the window goes sideways by 8 device
        // pixels a sample, one sample a step, across the boundary and back.
        for (int i = 0; i < 5; ++i)
            run.sample();
        run.frames(200);
        QVERIFY(!core.state().carried);
        const auto carry = [&](int from, int to, int by) -> QString {
            for (int x = from; x != to + by; x += by) {
                if (!place(QPoint(x, 300)))
                    return QStringLiteral("the window did not reach %1,300").arg(x);
                run.sample();
                run.frames(1);
                const ViewState& s = core.state();
                if (!s.carried || s.stretch != 0 || s.liftY != -26)
                    return QStringLiteral("window at %1,300: carried %2, stretch %3, lift %4 (a sideways carry is "
                                          "carried, unstretched, lifted by 26)")
                        .arg(x)
                        .arg(s.carried)
                        .arg(s.stretch)
                        .arg(s.liftY);
                const QString failed = check(QStringLiteral("carried to %1").arg(x));
                if (!failed.isEmpty())
                    return failed;
            }
            return {};
        };
        // Up to speed on the first monitor, across, and back until the
        // window's centre is on the first monitor again.
        QString failed = carry(edge - 240, edge + 80, 8);
        if (failed.isEmpty())
            failed = carry(edge + 80, edge - 400, -8);
        if (failed.isEmpty() && v.screen() != low)
            failed = QStringLiteral("the window did not come back to %1").arg(low->name());
        if (!failed.isEmpty())
            QFAIL(qPrintable(failed));
#undef CHECK
    }
};

QTEST_MAIN(TstRedrawInvariant)
#include "tst_redrawinvariant.moc"
