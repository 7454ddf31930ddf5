// SPDX-License-Identifier: MIT
#include "view/controls/X11Window.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>

// Talking to the X server needs libxcb and a Qt built for X11.
#if defined(WUMBLE_HAVE_XCB) && defined(QT_FEATURE_xcb) && QT_FEATURE_xcb == 1
#define WUMBLE_ASK_X11 1
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace wumble {

#ifdef WUMBLE_ASK_X11

namespace {

// Asks the X server about a window and the pointer over Qt's own xcb connection, and sends it
// move, property and event requests. A query blocks until its reply comes; Reply releases that
// with std::free, as xcb allocates replies with malloc. Moves, property changes and events wait
// for no answer, so true means sent, not carried out. Built without xcb, the same functions answer
// nothing or false.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The native window, only once it exists: asking for winId() would create it.
std::optional<xcb_window_t> nativeWindow(QWindow* window)
{
    if (!window || !window->handle())
        return std::nullopt;
    return xcb_window_t(window->winId());
}

}  // namespace

std::optional<X11Geometry> x11Geometry(QWindow* window)
{
    xcb_connection_t* c = connection();
    const auto w = nativeWindow(window);
    if (!c || !w)
        return std::nullopt;
    // With no place given for the error, a failure, such as a window already destroyed, shows only
    // as a null reply.
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, *w), nullptr), &std::free);
    if (!g)
        return std::nullopt;
    // The window's parent is the window manager's frame, if any: its own x
    // and y are relative to that; the root's coordinates come from the
    // server's translation.
    Reply<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, *w, g->root, 0, 0), nullptr), &std::free);
    if (!t)
        return std::nullopt;
    return X11Geometry{QPoint(t->dst_x, t->dst_y), QSize(g->width, g->height)};
}

std::optional<X11Pointer> x11Pointer(QWindow* window)
{
    xcb_connection_t* c = connection();
    const auto w = nativeWindow(window);
    if (!c || !w)
        return std::nullopt;
    Reply<xcb_query_pointer_reply_t> p(xcb_query_pointer_reply(c, xcb_query_pointer(c, *w), nullptr), &std::free);
    if (!p)
        return std::nullopt;
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, *w), nullptr), &std::free);
    // The far edges are outside: at width 100, win_x 99 is inside and 100 is not. A failed
    // geometry query only makes this false; the pointer's position and button are still returned.
    const bool inside = p->same_screen && g && p->win_x >= 0 && p->win_y >= 0 && p->win_x < g->width
                        && p->win_y < g->height;
    return X11Pointer{QPoint(p->root_x, p->root_y), inside, (p->mask & XCB_BUTTON_MASK_1) != 0};
}

bool x11MoveTo(QWindow* window, QPoint origin)
{
    xcb_connection_t* c = connection();
    const auto w = nativeWindow(window);
    if (!c || !w)
        return false;
    // The values are 32-bit words in the order of the mask bits, x before y. Going through qint32
    // keeps the sign: -5, left of the root's edge, is sent as 0xFFFFFFFB.
    const quint32 values[] = {quint32(qint32(origin.x())), quint32(qint32(origin.y()))};
    xcb_configure_window(c, *w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    // xcb only queues a request; without the flush the move could sit in the buffer while the
    // pointer goes on.
    xcb_flush(c);
    return true;
}

bool x11SetCardinals(QWindow* window, const QByteArray& property, const std::vector<quint32>& values)
{
    xcb_connection_t* c = connection();
    const auto w = nativeWindow(window);
    if (!c || !w)
        return false;
    // The 0 is only_if_exists: the server creates the atom if nobody has used the name yet.
    Reply<xcb_intern_atom_reply_t> a(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(property.size()), property.constData()), nullptr),
        &std::free);
    if (!a)
        return false;
    // 32 is the width of an item in bits, so the length counts values, not bytes.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, *w, a->atom, XCB_ATOM_CARDINAL, 32, quint32(values.size()),
                        values.data());
    xcb_flush(c);
    return true;
}

bool x11ReportGeometry(QWindow* window, const X11Geometry& g)
{
    xcb_connection_t* c = connection();
    const auto w = nativeWindow(window);
    if (!c || !w)
        return false;
    // xcb_send_event takes the whole 32 bytes of an event.
    char buffer[32];
    // Fields not set below, such as the border width and override_redirect, go out as 0.
    std::memset(buffer, 0, sizeof buffer);
    auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(buffer);
    e->response_type = XCB_CONFIGURE_NOTIFY;
    e->event = *w;
    e->window = *w;
    e->above_sibling = XCB_NONE;
    e->x = qint16(g.origin.x());
    e->y = qint16(g.origin.y());
    e->width = quint16(g.size.width());
    e->height = quint16(g.size.height());
    // The mask delivers the event to clients that selected structure events on this window.
    xcb_send_event(c, 0, *w, XCB_EVENT_MASK_STRUCTURE_NOTIFY, buffer);
    xcb_flush(c);
    return true;
}

#else

// The empty result sends HandMove::start() and windowPlace() to Qt's own position.
std::optional<X11Geometry> x11Geometry(QWindow*)
{
    return std::nullopt;
}

std::optional<X11Pointer> x11Pointer(QWindow*)
{
    return std::nullopt;
}

bool x11MoveTo(QWindow*, QPoint)
{
    return false;
}

bool x11SetCardinals(QWindow*, const QByteArray&, const std::vector<quint32>&)
{
    return false;
}

bool x11ReportGeometry(QWindow*, const X11Geometry&)
{
    return false;
}

#endif

}  // namespace wumble
