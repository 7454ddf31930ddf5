// SPDX-License-Identifier: MIT
#pragma once
// A window without a drop shadow. Qt::NoDropShadowWindowHint does nothing on
// Qt's X11 platform, and compositing window managers shadow a frameless
// window on their own: mutter (GNOME) gives every opaque X11 window without
// a frame a shadow unless the window declares frame extents of its own
// (_GTK_FRAME_EXTENTS, the property of windows that draw their own frame and
// shadow); extents of zero declare exactly this window, with nothing drawn
// around it. Its stacking, taskbar entry and focus stay as they are, unlike
// with the other ways mutter leaves a window unshadowed (an ARGB visual, a
// menu or tooltip type, bypassing the window manager).

class QWidget;

namespace wumble {

// Declares, each time `window` is shown (its native window exists by then
// and is not mapped yet), that it draws its own frame, of width zero.
void declareNoShadow(QWidget& window);

}  // namespace wumble
