#include "host/Host.h"

#include "host/AppConfig.h"
#include "host/Failure.h"
#include "host/MainWindow.h"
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

int runHost(int argc, char** argv)
{
    // From here on a fatal message of Qt ends the process as a failure of
    // running it (status 101), not with Qt's abort.
    routeFatalQtMessages();
    // libcurl's global set-up is not safe once other threads run.
    try {
        initNetworking();
    } catch (const std::exception& e) {
        endRunWithFailure(e.what());
    }
    // The configuration is built before the application object, which
    // starts threads of its own.
    const AppConfig config = buildAppConfigOnThread();

    choosePlatform();
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    // The program takes no arguments: Qt sees only the program's name, so
    // options such as -platform or -stylesheet on the command line change
    // nothing.
    static char fallbackName[] = "wumble";
    static char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    static int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);

    QApplication::setApplicationName(config.productName);
    QApplication::setApplicationVersion(config.version);
    QApplication::setDesktopFileName(config.identifier);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(config.icon)));
    QApplication::setQuitOnLastWindowClosed(true);

    try {
        const QByteArray roots = builtInRootCertificates();
        if (roots.isEmpty())
            throw std::runtime_error("the built-in root certificates are missing");
        auto bridge = std::make_unique<CommandBridge>(config.commandHandlers, std::make_shared<CurlFetcher>(roots));
        SystemClock clock;
        SystemRandom rng;
        const std::unique_ptr<SettingsStore> store = openUserSettings();
        PetView view(clock, rng, *store, bridge.get());
        setUpWindow(view, config.windows.front(), config.icon);
        view.prepare();
        showWindow(view, config.windows.front());
        // Until the event loop ends by itself, an exit forced from below (the
        // display server went away) is a failure of running the program.
        const RunGuard guard;
        return QApplication::exec();
    } catch (const std::exception& e) {
        endRunWithFailure(e.what());
    }
}

}  // namespace wumble
