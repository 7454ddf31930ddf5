// SPDX-License-Identifier: MIT
#pragma once
// A redraw written down instead of painted: the fills and texts of one
// picture, in paint order. Two lists tell where two pictures can differ, so
// a redraw paints again only there.

#include "view/stage/Color.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <vector>

namespace wumble {

// One fill, or one text when `text` names an entry of PaintList::texts.
struct PaintOp {
    double x = 0, y = 0, w = 0, h = 0;  // a fill's rectangle; a text's pen point in x and y
    Color c;
    double alpha = 1.0;  // the global alpha it was painted with
    int text = -1;
    QRect box;  // every pixel it can change, within the surface (empty: none)
};

struct PaintText {
    QString text;
    QFont font;
};

struct PaintList {
    std::vector<PaintOp> ops;
    std::vector<PaintText> texts;

    void clear()
    {
        ops.clear();
        texts.clear();
    }
    // Whether op i of this list paints exactly what op j of `other` paints.
    bool same(std::size_t i, const PaintList& other, std::size_t j) const;
};

// The parts of the surface where the pictures of two lists can differ, as a
// few rectangles: every pixel outside them is covered by the same operations
// in the same order in both. Both lists must start by covering the whole
// surface opaquely, so that painting `after` again inside these parts gives
// its picture whatever was there.
std::vector<QRect> changedAreas(const PaintList& before, const PaintList& after);

}  // namespace wumble
