// SPDX-License-Identifier: MIT
#include "host/Host.h"

#include "host/AppConfig.h"
#include "host/Failure.h"
#include "host/MainWindow.h"
#include "bridge/HelperFetcher.h"
#include "bridge/Roots.h"
#include "bridge/HostBridge.h"
#include "host/PlatformChoice.h"
#include "view/PetView.h"
#include "view/settings/DeviceStore.h"
#include "view/stage/Fonts.h"
#include "view/stage/Clock.h"

#include <QApplication>
#include <QTimer>
#include <QEvent>
#include <QIcon>
#include <QLoggingCategory>
#include <QPixmap>

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

namespace wumble {

namespace {

// How long the network helper and the keyring wait for the first picture
// before they start anyway.
constexpr int FIRST_PICTURE_GRACE_MS = 2000;

// The steps of quitting, for diagnosing a window that closed but a process
// that did not end. Silent unless enabled, e.g.
// QT_LOGGING_RULES="wumble.quit.debug=true".
Q_LOGGING_CATEGORY(lcQuit, "wumble.quit", QtWarningMsg)

// Watches the whole application (only while that logging is on) for the close
// request reaching the window (the window manager's WM_DELETE_WINDOW, or the
// close glyph), the quit that follows it, and any window shown after the
// request: showing a window drops a pending automatic quit.
class QuitTrace : public QObject {
public:
    explicit QuitTrace(const QObject* window)
        : window_(window)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Close && watched == window_) {
            closed_ = true;
            qCDebug(lcQuit, "close request reached the window");
        } else if (e->type() == QEvent::Quit) {
            qCDebug(lcQuit, "quit event");
        } else if (closed_ && e->type() == QEvent::Show && watched->isWindowType()) {
            qCDebug(lcQuit) << "a window was shown after the close request:" << watched;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    const QObject* window_;
    bool closed_ = false;
};

}  // namespace

int runHost(int argc, char** argv)
{
    // From here on a fatal message of Qt ends the process as a failure of
    // running it (status 101), not with Qt's abort.
    routeFatalQtMessages();
    // The configuration is built before the application object, which
    // starts threads of its own.
    // Read meanwhile: the font set-up the first picture's text needs.
    preloadFontConfig();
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
    // The window's close (the close glyph, or the window manager's) ends
    // the run once the settings store has finished with the keyring; see
    // below.
    QApplication::setQuitOnLastWindowClosed(false);

    int status = 0;
    try {
        const QByteArray roots = builtInRootCertificates();
        if (roots.isEmpty())
            throw std::runtime_error("the built-in root certificates are missing");
        // The network helper starts once the first picture is on the screen
        // (or after a grace time, for a window that is never exposed).
        const auto fetcher = std::make_shared<HelperFetcher>(roots, FetchRules{}, fetchHelperPaths());
        fetcher->hold();
        auto bridge = std::make_unique<CommandBridge>(config.commandHandlers, fetcher);
        SystemClock clock;
        SystemRandom rng;
        const std::unique_ptr<SettingsStore> store = openUserSettings();
        // The keyring too is first asked once the first picture is on the
        // screen (or after the same grace time): start-up does not wait for
        // its answer anyway, and loading its backend would delay that picture.
        store->hold();
        {
            PetView view(clock, rng, *store, bridge.get(), nullptr, PetView::Overlays::AtPrepare);
            // Both released once, by whichever comes first; neither keeps the
            // fetcher alive past this block.
            const auto afterFirstPicture = [weak = std::weak_ptr<HelperFetcher>(fetcher), s = store.get()] {
                if (const auto f = weak.lock())
                    f->release();
                s->release();
            };
            // Queued: the paint that emits it is flushed to the screen first.
            QObject::connect(&view, &PetView::firstFramePainted, &view, afterFirstPicture, Qt::QueuedConnection);
            QTimer::singleShot(FIRST_PICTURE_GRACE_MS, &view, afterFirstPicture);
            setUpWindow(view, config.windows.front(), config.icon);
            QuitTrace quitTrace(&view);
            if (lcQuit().isDebugEnabled())
                app.installEventFilter(&quitTrace);
            // A keyring job still running (a save of the calendar URL, say)
            // is let finish, within the keyring's guard time, so that what
            // it stored is known as stored before the program ends. The
            // window is gone meanwhile.
            QObject::connect(&app, &QGuiApplication::lastWindowClosed, &view, [s = store.get()] {
                qCDebug(lcQuit, "last window closed");
                s->finish([] {
                    qCDebug(lcQuit, "settings store finished");
                    QCoreApplication::quit();
                });
            });
            showWindow(view, config.windows.front());
            // The overlays and the first picture are made while the window
            // manager maps the window; its first expose is handled after.
            view.prepare();
            // Until the event loop ends by itself, an exit forced from below (the
            // display server went away) is a failure of running the program.
            const RunGuard guard;
            status = QApplication::exec();
            qCDebug(lcQuit, "event loop ended");
        }
        qCDebug(lcQuit, "window gone");
    } catch (const std::exception& e) {
        endRunWithFailure(e.what());
    }
    // The settings store and the fetch worker are gone too.
    qCDebug(lcQuit, "ending with status %d", status);
    return status;
}

}  // namespace wumble
