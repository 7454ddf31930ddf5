// SPDX-License-Identifier: MIT
#include "view/controls/ColumnLayout.h"

#include <algorithm>

namespace wumble {

// Two passes over the items: the first finds the widest and the summed height, which fix the box,
// and the second walks down placing each item. With no items the box is bare padding, 10 by 12.
ColumnGeometry stackColumn(const QList<QSize>& items, int top, int x, bool anchorRight)
{
    int widest = 0;
    int height = 0;
    for (const QSize& s : items) {
        widest = std::max(widest, s.width());
        height += s.height();
    }
    // For an empty list the formula would take one gap off the height.
    if (!items.isEmpty())
        height += COLUMN_GAP * int(items.size() - 1);

    const int width = widest + 2 * COLUMN_PAD_H;
    const int left = anchorRight ? x - width : x;
    ColumnGeometry g;
    g.column = QRect(left, top, width, height + 2 * COLUMN_PAD_V);

    int y = top + COLUMN_PAD_V;
    for (const QSize& s : items) {
        // Centred; an odd leftover pixel goes to the right.
        g.items.append(QRect(left + (width - s.width()) / 2, y, s.width(), s.height()));
        y += s.height() + COLUMN_GAP;
    }
    return g;
}

}  // namespace wumble
