// SPDX-License-Identifier: MIT
#pragma once
// The close glyph `close`: a "×" at the top right that quits. It lies above
// the drag strip, so a press on it never starts a window move.

#include <QAbstractButton>

namespace wumble {

class CloseGlyph : public QAbstractButton {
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
