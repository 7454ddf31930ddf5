// SPDX-License-Identifier: MIT
#pragma once
// The main window made from its configuration.

#include "host/AppConfig.h"

class QWidget;

namespace wumble {

// Gives `w` the attributes of `c`: frame, shadow, stacking, taskbar button,
// title, what a screen reader says of it, icon, size (fixed unless
// resizable), focus and file drops.
void setUpWindow(QWidget& w, const WindowConfig& c, const QImage& icon);

// Shows `w` if `c` says it is shown at creation, and gives it the focus if
// it takes the focus at creation.
void showWindow(QWidget& w, const WindowConfig& c);

}  // namespace wumble
