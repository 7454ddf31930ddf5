// SPDX-License-Identifier: MIT
#pragma once
// The monospace faces built into the executable. Text is drawn with hinting
// switched off so that pictures are identical on every machine and platform.

#include <QFont>

namespace wumble {

// Bold or regular DejaVu Sans Mono at a pixel size. Needs a QGuiApplication.
QFont monoFont(int pixelSize, bool bold = false);

// Starts reading the system's font configuration (Fontconfig) on a thread of
// its own, so that the first monoFont() finds it read: best called first
// thing, before the application object is made. Without a thread to be had,
// or when called again, Qt loads it as it always does.
void preloadFontConfig();

}  // namespace wumble
