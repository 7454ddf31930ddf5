// SPDX-License-Identifier: MIT
#pragma once
// The pet's picture. Every redraw paints the whole picture on it, as a list
// of fills and text runs; finish() then brings the image up to that list.
//
// A pixel follows from the fills and text runs whose bounds hold it, in the
// order painted, and from nothing else. finish() pairs this redraw's paint
// with the last one's, each fill or text run with an equal one, keeping the
// order of both lists. A pixel outside the bounds of everything left
// unpaired has the same paint over it, in the same order, so it already
// holds its new value, whatever the painters did: only the unpaired paint's
// bounds are repainted, from transparent.

#include "view/stage/Canvas.h"
#include "view/stage/Changes.h"
#include "view/stage/Surface.h"

#include <vector>

namespace wumble {

class Picture final : public Canvas {
public:
    // Brings the image up to what was painted since the last call, and
    // returns a few rectangles that hold every pixel that changed.
    std::vector<QRect> finish();

    // The image as of the last finish().
    const Surface& surface() const { return surface_; }

protected:
    void paint(PaintOp op) override { ops_.push_back(std::move(op)); }

private:
    // Rows repainted at a time.
    static constexpr int BAND = 16;

    // Repaints r (at most BAND rows) from transparent with this redraw's
    // paint, and adds the pixels that came out different to `changes`.
    void repaint(const QRect& r, Changes& changes);

    // Calls stale(op) for every fill or text run, of this redraw or the
    // last, that pairing leaves alone.
    template <typename F>
    void forUnpaired(F stale);

    Surface surface_;
    std::vector<PaintOp> ops_, lastOps_;
    // Whether ops_[i] equals the last redraw's op at the same place, counted
    // from the start and (when the lengths differ) from the end.
    std::vector<char> sameFromStart_, sameFromEnd_;
};

}  // namespace wumble
