// SPDX-License-Identifier: MIT
#include "view/stage/PaintList.h"

#include <algorithm>

namespace wumble {

bool PaintList::same(std::size_t i, const PaintList& other, std::size_t j) const
{
    const PaintOp& a = ops[i];
    const PaintOp& b = other.ops[j];
    if (a.x != b.x || a.y != b.y || a.w != b.w || a.h != b.h || !(a.c == b.c) || a.alpha != b.alpha
        || (a.text < 0) != (b.text < 0) || (a.group < 0) != (b.group < 0) || a.box != b.box)
        return false;
    if (a.group >= 0)
        return groups[std::size_t(a.group)] == other.groups[std::size_t(b.group)];
    if (a.text < 0)
        return true;
    const PaintText& ta = texts[std::size_t(a.text)];
    const PaintText& tb = other.texts[std::size_t(b.text)];
    return ta.text == tb.text && ta.font == tb.font;
}

namespace {

// Collects rectangles, keeping the ones that touch or nearly touch as one,
// so the list stays short (the cat, a cloud, a tree).
class Areas {
public:
    void add(const QRect& r)
    {
        if (r.isEmpty())
            return;
        if (!run_.isEmpty() && !run_.adjusted(-NEAR, -NEAR, NEAR, NEAR).intersects(r)) {
            flush();
        }
        run_ |= r;
    }

    // Ends the current run of neighbouring changes.
    void flush()
    {
        if (run_.isEmpty())
            return;
        QRect grown = run_;
        run_ = QRect();
        for (auto it = rects_.begin(); it != rects_.end();) {
            if (it->adjusted(-NEAR, -NEAR, NEAR, NEAR).intersects(grown)) {
                grown |= *it;
                rects_.erase(it);
                it = rects_.begin();  // the grown one may now reach others
            } else {
                ++it;
            }
        }
        rects_.push_back(grown);
    }

    std::vector<QRect> take()
    {
        flush();
        return std::move(rects_);
    }

private:
    static constexpr int NEAR = 8;
    QRect run_;
    std::vector<QRect> rects_;
};

// The areas of one pair of operations in the same place that differ: their
// boxes, or for two groups where their own operations differ.
void addDifference(Areas& areas, const PaintList& before, const PaintOp& a, const PaintList& after, const PaintOp& b)
{
    if (a.group >= 0 && b.group >= 0) {
        for (const QRect& r : changedAreas(before.groups[std::size_t(a.group)]->list,
                                             after.groups[std::size_t(b.group)]->list))
            areas.add(r);
        return;
    }
    areas.add(a.box);
    areas.add(b.box);
}

}  // namespace

std::vector<QRect> changedAreas(const PaintList& before, const PaintList& after)
{
    // A pixel outside every box counted below is covered, in both lists, by
    // operations paired one to one, alike and in the same order: the same
    // pixel. Counted are the operations of one list with no partner in the
    // other, and the pairs that differ (for two groups, where their own
    // operations differ).
    const std::size_t n0 = before.ops.size();
    const std::size_t n1 = after.ops.size();
    const std::size_t shorter = std::min(n0, n1);
    // The operations both pictures start and end with alike.
    std::size_t head = 0;
    while (head < shorter && before.same(head, after, head))
        ++head;
    std::size_t tail = 0;
    while (tail < shorter - head && before.same(n0 - 1 - tail, after, n1 - 1 - tail))
        ++tail;
    const std::size_t end0 = n0 - tail, end1 = n1 - tail;

    Areas areas;
    std::size_t i = head, j = head;
    if (end0 - head == end1 - head) {
        // As many in between: paired in order.
        for (; i < end0; ++i) {
            if (!before.same(i, after, i))
                addDifference(areas, before, before.ops[i], after, after.ops[i]);
        }
        return areas.take();
    }
    // Some put in or left out (a butterfly's open wings, a row of the cat
    // in more or fewer runs): after a difference, look a little ahead for
    // where the lists agree again.
    constexpr std::size_t LOOKAHEAD = 24;
    while (i < end0 && j < end1) {
        if (before.same(i, after, j)) {
            ++i;
            ++j;
            continue;
        }
        std::size_t skip0 = 0, skip1 = 0;
        for (std::size_t d = 1; d <= LOOKAHEAD; ++d) {
            if (j + d < end1 && before.same(i, after, j + d)) {
                skip1 = d;
                break;
            }
            if (i + d < end0 && before.same(i + d, after, j)) {
                skip0 = d;
                break;
            }
        }
        if (skip0 == 0 && skip1 == 0) {
            addDifference(areas, before, before.ops[i++], after, after.ops[j++]);
            continue;
        }
        for (; skip0 > 0; --skip0)
            areas.add(before.ops[i++].box);
        for (; skip1 > 0; --skip1)
            areas.add(after.ops[j++].box);
    }
    for (; i < end0; ++i)
        areas.add(before.ops[i].box);
    for (; j < end1; ++j)
        areas.add(after.ops[j].box);
    return areas.take();
}

}  // namespace wumble
