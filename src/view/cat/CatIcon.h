// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

namespace wumble {

// The cat icon at a size in pixels (RGBA, transparent background).
QImage catIcon(int size);

}  // namespace wumble
