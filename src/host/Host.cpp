#include "host/Host.h"

#include "host/AppConfig.h"
#include "bridge/CurlFetcher.h"
#include "bridge/HostBridge.h"
#include "host/PlatformChoice.h"
#include "view/PetView.h"
#include "view/settings/DeviceStore.h"
#include "view/stage/Clock.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

namespace wumble {

namespace {

void setUpWindow(PetView& w, const AppConfig& app)
{
    const WindowConfig& c = app.windows.front();
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
    if (c.alwaysOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    w.setWindowFlags(flags);
    w.setObjectName(c.label);
    w.setWindowTitle(c.title);
    w.setWindowIcon(QIcon(QPixmap::fromImage(app.icon)));
    w.setFixedSize(c.clientSize.toSize());
    w.setAcceptDrops(c.acceptFileDrops);
    w.setFocusPolicy(Qt::StrongFocus);
}

}  // namespace

int runHost(int argc, char** argv)
{
    // libcurl's global set-up is not safe once other threads run.
    try {
        initNetworking();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error while running wumble: %s\n", e.what());
        return 101;
    }
    choosePlatform();
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);

    const AppConfig config = buildAppConfigOnThread();
    QApplication::setApplicationName(config.productName);
    QApplication::setApplicationVersion(config.version);
    QApplication::setDesktopFileName(config.identifier);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(config.icon)));
    QApplication::setQuitOnLastWindowClosed(true);

    try {
        const QByteArray roots = builtInRootCertificates();
        if (roots.isEmpty())
            throw std::runtime_error("the built-in root certificates are missing");
        auto bridge = std::make_unique<CommandBridge>(std::make_shared<CurlFetcher>(roots));
        SystemClock clock;
        SystemRandom rng;
        const std::unique_ptr<SettingsStore> store = openUserSettings();
        PetView view(clock, rng, *store, bridge.get());
        setUpWindow(view, config);
        view.show();
        view.raise();
        view.activateWindow();
        return QApplication::exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error while running wumble: %s\n", e.what());
        return 101;
    }
}

}  // namespace wumble
