// SPDX-License-Identifier: MIT
#pragma once

namespace wumble {

// Runs the whole program: configuration, window, event loop. Returns the
// process exit status.
int runHost(int argc, char** argv);

}  // namespace wumble
