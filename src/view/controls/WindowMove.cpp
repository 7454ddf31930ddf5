// SPDX-License-Identifier: MIT
#include "view/controls/WindowMove.h"

#include <QGuiApplication>
#include <QStringList>
#include <QWindow>

#include <optional>

// Asking the X11 window manager for its name needs libxcb and a Qt built
// for X11.
#if defined(WUMBLE_HAVE_XCB) && defined(QT_FEATURE_xcb) && QT_FEATURE_xcb == 1
#define WUMBLE_ASK_X11 1
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace wumble {

namespace {

// X11 window managers that send the window its new position while they move
// it (synthetic ConfigureNotify events on each step), so the system move
// keeps the carry physics fed.
bool reportsLivePositions(const QString& wm)
{
    static const QStringList live = {
        QStringLiteral("KWin"),  QStringLiteral("Mutter"), QStringLiteral("GNOME Shell"),
        QStringLiteral("Muffin"), QStringLiteral("Metacity"), QStringLiteral("Marco"),
        QStringLiteral("Xfwm4"),
    };
    for (const QString& name : live)
        if (wm.contains(name, Qt::CaseInsensitive))
            return true;
    return false;
}

}  // namespace

MoveMode moveModeFor(const QString& platformName, const QString& windowManager)
{
    // Windows keeps the position current through its modal move loop, during
    // which timers run. A Wayland client cannot place its window at all, and
    // learns no position either way.
    if (platformName == QLatin1String("windows") || platformName.startsWith(QLatin1String("wayland")))
        return MoveMode::System;
    if (platformName == QLatin1String("xcb") && reportsLivePositions(windowManager))
        return MoveMode::System;
    return MoveMode::Manual;
}

MoveMode moveModeFor(QWindow* window)
{
    static std::optional<MoveMode> mode;
    if (!mode)
        mode = moveModeFor(QGuiApplication::platformName(), x11WindowManagerName(window));
    return *mode;
}

#ifdef WUMBLE_ASK_X11

namespace {

template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    XcbReply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, quint16(qstrlen(name)), name), nullptr), &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

XcbReply<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type)
{
    return {xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 256), nullptr), &std::free};
}

std::optional<xcb_window_t> windowProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop)
{
    auto r = property(c, w, prop, XCB_ATOM_WINDOW);
    if (!r || r->type != XCB_ATOM_WINDOW || r->format != 32 || xcb_get_property_value_length(r.get()) < 4)
        return std::nullopt;
    return *static_cast<xcb_window_t*>(xcb_get_property_value(r.get()));
}

}  // namespace

QString x11WindowManagerName(QWindow* window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return {};

    // The root of the screen the window is on (the first screen's otherwise).
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (window && window->handle()) {
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(window->winId())), nullptr), &std::free);
        if (tree)
            root = tree->root;
    }

    // A compliant window manager names a child window of its own on the root,
    // and the same window on itself (a stale property names a dead window).
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const std::optional<xcb_window_t> wm = windowProperty(c, root, check);
    if (!wm || windowProperty(c, *wm, check) != wm)
        return {};
    auto name = property(c, *wm, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"));
    if (!name || name->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                             xcb_get_property_value_length(name.get()));
}

#else

QString x11WindowManagerName(QWindow*)
{
    return {};
}

#endif

}  // namespace wumble
