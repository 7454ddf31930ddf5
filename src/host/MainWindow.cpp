// SPDX-License-Identifier: MIT
#include "host/MainWindow.h"

#include "host/NoShadow.h"

#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace wumble {

void setUpWindow(QWidget& w, const WindowConfig& c, const QImage& icon)
{
    // A tool window is the one kind with no taskbar button.
    Qt::WindowFlags flags = c.skipTaskbar ? Qt::Tool : Qt::Window;
    if (!c.decorations)
        flags |= Qt::FramelessWindowHint;
    if (!c.shadow)
        flags |= Qt::NoDropShadowWindowHint;
    if (c.alwaysOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    w.setWindowFlags(flags);
    w.setObjectName(c.label);
    w.setWindowTitle(c.title);
    w.setAccessibleName(c.accessibleName);
    w.setAccessibleDescription(c.accessibleDescription);
    w.setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    // A fixed size sets the minimum and the maximum to it, which tells the
    // window manager the user may not resize the window.
    if (c.resizable)
        w.resize(c.clientSize.toSize());
    else
        w.setFixedSize(c.clientSize.toSize());
    // Qt's hint above is for the platforms that honour it; a compositing X11
    // window manager needs the window to say so itself.
    if (!c.shadow)
        declareNoShadow(w);
    w.setAcceptDrops(c.acceptFileDrops);
    w.setFocusPolicy(Qt::StrongFocus);
}

void showWindow(QWidget& w, const WindowConfig& c)
{
    if (!c.visible)
        return;
    w.show();
    w.raise();
    if (c.focus)
        w.activateWindow();
}

}  // namespace wumble
