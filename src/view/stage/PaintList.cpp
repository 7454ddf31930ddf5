// SPDX-License-Identifier: MIT
#include "view/stage/PaintList.h"

#include <algorithm>

namespace wumble {

bool PaintList::same(std::size_t i, const PaintList& other, std::size_t j) const
{
    const PaintOp& a = ops[i];
    const PaintOp& b = other.ops[j];
    if (a.x != b.x || a.y != b.y || a.w != b.w || a.h != b.h || !(a.c == b.c) || a.alpha != b.alpha
        || (a.text < 0) != (b.text < 0) || a.box != b.box)
        return false;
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

}  // namespace

std::vector<QRect> changedAreas(const PaintList& before, const PaintList& after)
{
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

    // A pixel outside every box of the operations in between is covered by
    // the same operations in the same order in both. Between two lists of
    // one length, the operations are compared pair by pair, and only the
    // pairs that differ count.
    Areas areas;
    const std::size_t end0 = n0 - tail, end1 = n1 - tail;
    if (end0 - head == end1 - head) {
        for (std::size_t i = head; i < end0; ++i) {
            if (before.same(i, after, i)) {
                continue;
            }
            areas.add(before.ops[i].box);
            areas.add(after.ops[i].box);
        }
    } else {
        for (std::size_t i = head; i < end0; ++i)
            areas.add(before.ops[i].box);
        areas.flush();
        for (std::size_t i = head; i < end1; ++i)
            areas.add(after.ops[i].box);
    }
    return areas.take();
}

}  // namespace wumble
