// The application configuration and the platform choice made before Qt starts.
#include "host/AppConfig.h"
#include "host/PlatformChoice.h"

#include <QtTest>

using namespace wumble;

class TstAppConfig : public QObject {
    Q_OBJECT
private slots:
    void configurationBuiltOnItsThread()
    {
        const AppConfig c = buildAppConfigOnThread();
        QCOMPARE(c.productName, QStringLiteral("wumble"));
        QCOMPARE(c.version, QStringLiteral("1.0.0"));
        QVERIFY(c.identifier.count(QLatin1Char('.')) >= 2);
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

    void platformChoice_data()
    {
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
        choosePlatform();
        const QString got = qEnvironmentVariable("QT_QPA_PLATFORM");
        qputenv("QT_QPA_PLATFORM", saved);
        QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(TstAppConfig)
#include "tst_appconfig.moc"
