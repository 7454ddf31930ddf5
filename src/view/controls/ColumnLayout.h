// SPDX-License-Identifier: MIT
#pragma once
// The stacking of a tool column: items one above the other, centred
// horizontally, 4 pixels apart, with 6 pixels of padding above and below and
// 5 left and right of the widest item.

#include <QList>
#include <QRect>
#include <QSize>

namespace wumble {

inline constexpr int COLUMN_TOP = 24;
inline constexpr int COLUMN_PAD_V = 6;
inline constexpr int COLUMN_PAD_H = 5;
inline constexpr int COLUMN_GAP = 4;
inline constexpr int COLUMN_SPACER = 4;  // height of the empty item between groups

struct ColumnGeometry {
    QRect column;       // in window coordinates
    QList<QRect> items;  // in window coordinates, in the order given
};

// Lays out `items` (spacers are items of width 0) in a column whose top edge
// is at `top` and whose left edge is at `x` (anchorRight false) or whose right
// edge is at `x` (anchorRight true); edges are one past the last pixel.
ColumnGeometry stackColumn(const QList<QSize>& items, int top, int x, bool anchorRight);

}  // namespace wumble
