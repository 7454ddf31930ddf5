// SPDX-License-Identifier: MIT
#pragma once
// The monospace faces built into the executable. Text is drawn with hinting
// switched off so that pictures are identical on every machine and platform.

#include <QFont>

namespace wumble {

// Bold or regular DejaVu Sans Mono at a pixel size. Needs a QGuiApplication.
QFont monoFont(int pixelSize, bool bold = false);

}  // namespace wumble
