// SPDX-License-Identifier: MIT
#pragma once
// The pixels a redraw changed, row by row, and the few rectangles that hold
// them all.

#include <QRect>

#include <array>
#include <vector>

namespace wumble {

class Changes {
public:
    static constexpr int ROWS = 240;

    // Pixels x0 to x1 (inclusive) of row y changed.
    void add(int y, int x0, int x1);

    // A few rectangles that hold every changed pixel. Rows that changed near
    // each other share a rectangle, so the list stays short whatever the
    // picture does.
    std::vector<QRect> rects() const;

private:
    struct Row {
        int x0 = 1 << 30, x1 = -1;  // nothing changed yet
    };
    std::array<Row, ROWS> rows_{};
};

}  // namespace wumble
