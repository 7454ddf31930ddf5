// SPDX-License-Identifier: MIT
#pragma once

namespace wumble {

// On a Wayland session with an X server available, run on xcb: Wayland gives
// clients neither a global window position (the carry physics reads it) nor
// always-on-top. Call before the QApplication exists.
void choosePlatform();

}  // namespace wumble
