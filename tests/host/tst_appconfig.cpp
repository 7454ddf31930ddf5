// SPDX-License-Identifier: MIT
// The application configuration, the window and the command dispatch built
// from it, and the platform choice made before Qt starts.
#include "bridge/HostBridge.h"
#include "host/AppConfig.h"
#include "host/MainWindow.h"
#include "host/PlatformChoice.h"
#include "support/FakeBridge.h"
#include "support/FakeTime.h"
#include "view/PetView.h"
#include "view/settings/SettingsStore.h"

#include <QtTest>

#include <pthread.h>

using namespace wumble;
using namespace wumble::test;

namespace {

// Answers every fetch at once with "fetched <url>", and remembers the URLs.
class RecordingFetcher final : public TextFetcher {
public:
    // The URL is stored before the sink runs, so whoever receives the answer can already find its
    // URL in the list. The sink is called inside fetch() itself, on the caller's thread.
    void fetch(const QString& url, AnswerSink done) override
    {
        urls << url;
        done({true, QStringLiteral("fetched ") + url});
    }
    QStringList urls;
};

// What a command answers through the bridge, once the answer has come back.
BridgeAnswer ask(HostBridge& bridge, const QString& name)
{
    // The callback writes to the local variable below, so it must not run after ask() returns. The
    // context object ties the call to this scope, as it is destroyed on the way out.
    QObject context;
    std::optional<BridgeAnswer> got;
    // Each command gets the same url argument, so a refusal comes from the command's name and not
    // from a lacking argument.
    bridge.invoke(name, {{QStringLiteral("url"), QStringLiteral("https://example.org/a")}}, &context,
                  [&](const BridgeAnswer& a) { got = a; });
    // The wait runs the event loop, so an answer delivered as an event can arrive. After five
    // seconds the failed answer below stands in, which makes the caller's comparison fail instead
    // of reading an empty optional.
    if (!QTest::qWaitFor([&] { return got.has_value(); }, 5000))
        return {false, QStringLiteral("no answer")};
    return *got;
}

}  // namespace

class TstAppConfig : public QObject {
    Q_OBJECT
private slots:
    void configurationBuiltOnItsThread()
    {
#ifdef __linux__
        // New threads get a small stack unless they ask for more, so a thread
        // that does not ask shows here.
        pthread_attr_t defaults;
        // The default attributes belong to the whole process, so they are kept here to be put back
        // after the call.
        pthread_getattr_default_np(&defaults);
        pthread_attr_t small;
        pthread_attr_init(&small);
        // 1 << 20 is 1048576 bytes, an eighth of the 8388608 expected below; a thread that took
        // the default would report the smaller size.
        pthread_attr_setstacksize(&small, 1 << 20);
        pthread_setattr_default_np(&small);
        pthread_attr_destroy(&small);

        // Starting worker at the main thread's id makes the later check fail too if the callback
        // never runs.
        const pthread_t mainThread = pthread_self();
        pthread_t worker = mainThread;
        size_t stack = 0;
        // Linux limits a thread name to 16 bytes with its closing NUL; "app-config" takes 11.
        char name[16] = {};
        // The callback fills these locals by reference and they are read straight after the call,
        // so it must have finished by the time the call returns. Stack and name are asked for
        // inside it because only there is the worker the current thread.
        const AppConfig c = buildAppConfigOnThread([&] {
            worker = pthread_self();
            pthread_attr_t attr;
            pthread_getattr_np(pthread_self(), &attr);
            pthread_attr_getstacksize(&attr, &stack);
            pthread_attr_destroy(&attr);
            pthread_getname_np(pthread_self(), name, sizeof name);
            return buildAppConfig();
        });
        // The defaults go back before the first check: a failing QVERIFY or QCOMPARE returns from
        // the slot, and threads started later would keep the small stack.
        pthread_setattr_default_np(&defaults);
        pthread_attr_destroy(&defaults);
        QVERIFY(!pthread_equal(worker, mainThread));
        QCOMPARE(stack, size_t(8388608));
        QCOMPARE(QByteArray(name), QByteArray("app-config"));
#else
        const AppConfig c = buildAppConfigOnThread();
#endif
        QCOMPARE(c.productName, QStringLiteral("wumble"));
        QCOMPARE(c.version, QStringLiteral("1.0.0"));
        QVERIFY(c.identifier.count(QLatin1Char('.')) >= 2);
        // A failed comparison leaves the slot here, so front() is never called on an empty list.
        QCOMPARE(int(c.windows.size()), 1);
        const WindowConfig& w = c.windows.front();
        QCOMPARE(w.label, QStringLiteral("main"));
        QCOMPARE(w.title, QStringLiteral("wumble"));
        QCOMPARE(w.clientSize, QSizeF(320.0, 240.0));
        QVERIFY(!w.resizable && !w.decorations && !w.shadow && w.alwaysOnTop && !w.skipTaskbar);
        QVERIFY(w.visible && w.focus && !w.acceptFileDrops);
        QCOMPARE(c.icon.size(), QSize(32, 32));
        QVERIFY(c.icon.hasAlphaChannel());
        QCOMPARE(c.commandHandlers, QStringList{QStringLiteral("fetch_text")});
    }

    // The pet view's window as the host sets it up, from the configuration
    // as built and with one attribute changed.
    void windowFromItsConfiguration_data()
    {
        // Each row names the one field to turn over; the first names none and tests the
        // configuration as built.
        QTest::addColumn<QString>("change");
        QTest::newRow("as configured") << QString();
        QTest::newRow("resizable") << QStringLiteral("resizable");
        QTest::newRow("decorations") << QStringLiteral("decorations");
        QTest::newRow("shadow") << QStringLiteral("shadow");
        QTest::newRow("not on top") << QStringLiteral("alwaysOnTop");
        QTest::newRow("no taskbar button") << QStringLiteral("skipTaskbar");
        QTest::newRow("hidden") << QStringLiteral("visible");
        QTest::newRow("takes file drops") << QStringLiteral("acceptFileDrops");
    }
    void windowFromItsConfiguration()
    {
        QFETCH(QString, change);
        const AppConfig app = buildAppConfig();
        WindowConfig c = app.windows.front();
        // The name in the row must match a field name here exactly, or nothing is flipped. The row
        // "not on top" passes "alwaysOnTop", which turns true into false.
        const auto flip = [&](const char* field, bool& value) {
            if (change == QLatin1String(field))
                value = !value;
        };
        flip("resizable", c.resizable);
        flip("decorations", c.decorations);
        flip("shadow", c.shadow);
        flip("alwaysOnTop", c.alwaysOnTop);
        flip("skipTaskbar", c.skipTaskbar);
        flip("visible", c.visible);
        flip("acceptFileDrops", c.acceptFileDrops);

        // These are declared before the view, so they are destroyed after it.
        FakeTime time;
        ScriptedRandom rng;
        MemoryStore store;
        FakeBridge bridge;
        PetView view(time, rng, store, &bridge);
        setUpWindow(view, c, app.icon);
        showWindow(view, c);

        const Qt::WindowFlags f = view.windowFlags();
        // Window types are values within a mask, not separate flags: Qt::Tool contains the
        // Qt::Window bit, so testFlag(Qt::Window) could not tell them apart.
        QCOMPARE(f & Qt::WindowType_Mask, c.skipTaskbar ? Qt::Tool : Qt::Window);
        QCOMPARE(f.testFlag(Qt::FramelessWindowHint), !c.decorations);
        QCOMPARE(f.testFlag(Qt::NoDropShadowWindowHint), !c.shadow);
        QCOMPARE(f.testFlag(Qt::WindowStaysOnTopHint), c.alwaysOnTop);
        QCOMPARE(view.objectName(), QStringLiteral("main"));
        QCOMPARE(view.windowTitle(), QStringLiteral("wumble"));
        // A trip through a pixmap may change the image format, so both sides are converted to one
        // format before comparing.
        QCOMPARE(view.windowIcon().pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32),
                 app.icon.convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(view.size(), QSize(320, 240));
        if (c.resizable) {
            QVERIFY(view.minimumSize() != view.maximumSize());
        } else {
            QCOMPARE(view.minimumSize(), QSize(320, 240));
            QCOMPARE(view.maximumSize(), QSize(320, 240));
        }
        QCOMPARE(view.acceptDrops(), c.acceptFileDrops);
        QCOMPARE(view.focusPolicy(), Qt::StrongFocus);
        QCOMPARE(view.isVisible(), c.visible);
        // A hidden window never becomes active, so waiting for it would only time out.
        if (c.visible)
            QVERIFY(QTest::qWaitForWindowActive(&view));
    }

    // The dispatch answers the configured commands and no others.
    void dispatchFromItsConfiguration()
    {
        const AppConfig app = buildAppConfig();
        auto fetcher = std::make_shared<RecordingFetcher>();
        CommandBridge bridge(app.commandHandlers, fetcher);
        const BridgeAnswer fetched = ask(bridge, QStringLiteral("fetch_text"));
        QVERIFY(fetched.ok);
        QCOMPARE(fetched.text, QStringLiteral("fetched https://example.org/a"));
        QCOMPARE(fetcher->urls, QStringList{QStringLiteral("https://example.org/a")});
        const BridgeAnswer unknown = ask(bridge, QStringLiteral("close"));
        QVERIFY(!unknown.ok);
        QCOMPARE(unknown.text, QStringLiteral("unknown command: close"));

        // Without the command in its configuration, fetch_text is unknown too.
        CommandBridge none(QStringList{}, fetcher);
        const BridgeAnswer refused = ask(none, QStringLiteral("fetch_text"));
        QVERIFY(!refused.ok);
        QCOMPARE(refused.text, QStringLiteral("unknown command: fetch_text"));
        // Both bridges share this fetcher, so a count still at one shows that neither refused
        // command reached it.
        QCOMPARE(fetcher->urls.size(), 1);

        // A command the host cannot handle is a start-up failure.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CommandBridge({QStringLiteral("fetch_html")}, fetcher));
    }

    void platformChoice_data()
    {
        // The first four columns are set as XDG_SESSION_TYPE, WAYLAND_DISPLAY, DISPLAY and
        // QT_QPA_PLATFORM, an empty one being unset; the last is QT_QPA_PLATFORM after the choice.
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wayland session with X") << "wayland" << "" << ":0" << "" << "xcb";
        QTest::newRow("WAYLAND_DISPLAY with X") << "" << "wayland-0" << ":0" << "" << "xcb";
        QTest::newRow("wayland without X") << "wayland" << "wayland-0" << "" << "" << "";
        QTest::newRow("x11 session") << "x11" << "" << ":0" << "" << "";
        QTest::newRow("user's choice wins") << "wayland" << "" << ":0" << "wayland" << "wayland";
    }
    void platformChoice()
    {
        QFETCH(QString, session);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, display);
        QFETCH(QString, preset);
        QFETCH(QString, expected);
        const auto set = [](const char* name, const QString& v) {
            if (v.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, v.toUtf8());
        };
        const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
        set("XDG_SESSION_TYPE", session);
        set("WAYLAND_DISPLAY", waylandDisplay);
        set("DISPLAY", display);
        set("QT_QPA_PLATFORM", preset);
        // The application object already exists, so the choice changes only the variable, not the
        // platform this test runs on.
        choosePlatform();
        const QString got = qEnvironmentVariable("QT_QPA_PLATFORM");
        // Restored before the comparison, since a mismatch returns at once.
        qputenv("QT_QPA_PLATFORM", saved);
        QCOMPARE(got, expected);
    }
};

// Creates the application before any slot runs, which the widget and the event loop waits need.
QTEST_MAIN(TstAppConfig)
#include "tst_appconfig.moc"
