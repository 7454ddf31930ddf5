// SPDX-License-Identifier: MIT
#pragma once
// The monospace faces built into the executable. Text is drawn with hinting
// switched off so that pictures are identical on every machine and platform.

#include <QFont>

#include <functional>

namespace wumble {

// Bold or regular DejaVu Sans Mono at a pixel size. Needs a QGuiApplication,
// and is called on its thread.
QFont monoFont(int pixelSize, bool bold = false);

// Starts reading the system's font configuration (Fontconfig) on a thread of
// its own, at low priority, so that the first monoFont() usually finds it
// read: best called first thing, before the application object is made. The
// first monoFont() does not wait for a reading that is not done: Qt reads the
// configuration itself, as it does without this. Without a thread to be had,
// or when called again, nothing is started.
void preloadFontConfig();
// The same with another reading in place of Fontconfig's.
void preloadFontConfig(std::function<void()> read);

}  // namespace wumble
