// SPDX-License-Identifier: MIT
#pragma once
// A redraw written down instead of painted: the fills and texts of one
// picture, in paint order. Two lists tell where two pictures can differ, so
// a redraw paints again only there.

#include "view/stage/Color.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

namespace wumble {

struct RecordedGroup;

// A part of a picture written down once and kept as it is (the cat's body in
// one pose): a redraw that paints it again neither writes down nor compares
// its operations again while it is the same object.
using PaintGroup = std::shared_ptr<const RecordedGroup>;

// One fill; one text when `text` names an entry of PaintList::texts; the
// operations of a group, in their order, when `group` names an entry of
// PaintList::groups.
struct PaintOp {
    double x = 0, y = 0, w = 0, h = 0;  // a fill's rectangle; a text's pen point in x and y
    Color c;
    double alpha = 1.0;  // the global alpha it was painted with
    int text = -1;
    QRect box;  // every pixel it can change, within the surface (empty: none)
    int group = -1;
};

struct PaintText {
    QString text;
    QFont font;
};

struct PaintList {
    std::vector<PaintOp> ops;
    std::vector<PaintText> texts;
    std::vector<PaintGroup> groups;

    void clear()
    {
        ops.clear();
        texts.clear();
        groups.clear();
    }

    // Whether op i of this list paints exactly what op j of `other` paints.
    bool same(std::size_t i, const PaintList& other, std::size_t j) const;
};

struct RecordedGroup {
    PaintList list;
    QRect box;  // every pixel its operations can change
};

// The parts of the surface where the pictures of two lists can differ, as a
// few rectangles: every pixel outside them is covered by the same operations
// in the same order in both. Two groups in the same place that are not the
// same object are told apart by their own operations. Both lists must start by covering the whole
// surface opaquely, so that painting `after` again inside these parts gives
// its picture whatever was there.
std::vector<QRect> changedAreas(const PaintList& before, const PaintList& after);

}  // namespace wumble
