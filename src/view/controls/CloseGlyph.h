// SPDX-License-Identifier: MIT
#pragma once
// The close glyph `close`: a "×" at the top right that quits. It lies above
// the drag strip, so a press on it never starts a window move. Tab reaches
// it (a click does not focus it); while it holds the keyboard focus the
// glyph takes the focus colour.

#include "view/controls/KeyButton.h"

namespace wumble {

class CloseGlyph : public KeyButton {
    Q_OBJECT
public:
    static constexpr int RIGHT = 316;  // one past the box's last column
    static constexpr int TOP = 2;

    // Placed in `view`; a click closes `view`'s window.
    explicit CloseGlyph(QWidget* view);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
};

}  // namespace wumble
