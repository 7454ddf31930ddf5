// SPDX-License-Identifier: MIT
#pragma once
// A shown PetView with fake time, an in-memory store and a host bridge whose
// fetches all fail, so no test touches the network.

#include "bridge/HostBridge.h"
#include "support/FakeTime.h"
#include "view/PetView.h"
#include "view/settings/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QtTest>

#include <memory>

namespace wumble::test {

struct ViewRig {
    FakeTime time;
    ScriptedRandom rng;
    MemoryStore store;
    CommandBridge bridge{std::make_shared<FailingFetcher>()};
    std::unique_ptr<PetView> view;

    explicit ViewRig(bool secretsPersist = true)
    {
        store.persistSecrets = secretsPersist;
    }

    // Builds the view (after the test has filled the store) and shows it.
    PetView& open()
    {
        view = std::make_unique<PetView>(time, rng, store, &bridge);
        view->setFixedSize(320, 240);
        view->move(100, 100);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            qWarning("the view was not exposed");
        view->startNow();
        QApplication::setActiveWindow(view.get());
        return *view;
    }

    // The pointer comes into the window, or leaves it. The offscreen platform
    // synthesises neither, so the events are sent as the window system would.
    void enter()
    {
        const QPointF p(160, 120);
        QEnterEvent e(p, p, view->mapToGlobal(p));
        QApplication::sendEvent(view.get(), &e);
    }
    void leave()
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(view.get(), &e);
    }

    QImage grab()
    {
        QCoreApplication::sendPostedEvents();
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// Saves a picture under <build>/pictures/controls/ for a person to look at.
inline void savePicture(const QImage& img, const QString& name)
{
    const QByteArray dir = qgetenv("WUMBLE_BINARY_DIR");
    if (dir.isEmpty())
        return;
    const QString path = QString::fromLocal8Bit(dir) + QStringLiteral("/pictures/controls");
    QDir().mkpath(path);
    img.save(path + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace wumble::test
