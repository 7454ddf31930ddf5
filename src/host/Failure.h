// SPDX-License-Identifier: MIT
#pragma once
// How a failure of the process itself ends it: a message on the standard
// error stream and exit status 101, whatever part of the program (or of Qt
// and the libraries under it) ran into the failure.

#include <string_view>

namespace wumble {

constexpr int FAILURE_STATUS = 101;

// Writes `message` and a line break to stderr and ends the process at once
// with FAILURE_STATUS, without running destructors or exit handlers.
[[noreturn]] void endWithFailure(std::string_view message);

// endWithFailure("error while running wumble: " + description).
[[noreturn]] void endRunWithFailure(std::string_view description);

// Installs a Qt message handler that ends the process with
// endRunWithFailure() on every fatal Qt message (no display, no usable
// platform plugin...) instead of Qt's abort; other messages go on to the
// handler that was there before. Call before the application object exists.
void routeFatalQtMessages();

// While a RunGuard lives, an exit of the process that the program did not
// ask for ends as a failure of running the program. Qt's X11 platform and
// Xlib call exit() when the connection to the display server breaks; that
// exit becomes endRunWithFailure() with the last message Qt gave.
class RunGuard {
public:
    RunGuard();
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
};

}  // namespace wumble
