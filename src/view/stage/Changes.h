// SPDX-License-Identifier: MIT
#pragma once
// What a redraw changed, found by comparing pictures: exact whatever the
// painters did, since only the pixels themselves are looked at.

#include <QImage>
#include <QRect>

#include <vector>

namespace wumble {

// Brings `shown` up to `drawn` (two 32-bit images of one size) and returns
// where they differed: a few rectangles that hold every pixel that differed.
// Rows that changed near each other share a rectangle, so the list stays
// short whatever the picture does.
std::vector<QRect> takeChanges(const QImage& drawn, QImage& shown);

}  // namespace wumble
