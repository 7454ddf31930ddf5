// SPDX-License-Identifier: MIT
#pragma once
// What the X server itself says about a top-level window and the pointer, in
// device pixels of the root window, and the few requests the view makes of it
// directly. Qt's own view of the window can lag behind the server: a window
// manager may move the window without telling it (openbox reports a move only
// at its end), and Qt's logical coordinates jump where two monitors of
// different scale meet. Each call is one round trip; every function answers
// nothing when the platform is not X11 or the window has no native window.

#include <QPoint>
#include <QSize>

#include <optional>
#include <vector>

class QWindow;
class QByteArray;

namespace wumble {

// The window's top-left corner and size on its root window, device pixels.
struct X11Geometry {
    QPoint origin;
    QSize size;
};
std::optional<X11Geometry> x11Geometry(QWindow* window);

struct X11Pointer {
    QPoint root;    // on the root window, device pixels
    bool inside;    // over the window's own area
    bool button1;   // the primary button is held
};
std::optional<X11Pointer> x11Pointer(QWindow* window);

// Places the window's top-left corner at `origin` (root, device pixels). A
// window manager gets this as a request and may refuse it.
bool x11MoveTo(QWindow* window, QPoint origin);

// Sets a CARDINAL property of the window to `values`.
bool x11SetCardinals(QWindow* window, const QByteArray& property, const std::vector<quint32>& values);

// Tells Qt where the window really is, as a window manager should once it
// has moved a window (a synthetic ConfigureNotify of the window's root
// position and size, sent to the window itself). Qt then updates the
// window's position and screen as it does for the window manager's own.
bool x11ReportGeometry(QWindow* window, const X11Geometry& g);

}  // namespace wumble
