// SPDX-License-Identifier: MIT
#pragma once
// The drag strip `drag`: a band along the window's top edge. A press of the
// primary button on it moves the window with the pointer until the button is
// released, by the window system's move or by hand (see WindowMove.h). While
// the pointer is in the window it shows three dots as a grip.

#include "view/controls/WindowMove.h"

#include <QPointF>
#include <QWidget>

namespace wumble {

class DragStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int HEIGHT = 18;

    explicit DragStrip(QWidget* view);

    // Whether the pointer is in the window (the dots show only then).
    void setHover(bool inside);
    bool hover() const { return hover_; }

    // Whether a press at `viewPos` (in the view's coordinates) lands on the
    // strip itself rather than on an overlay above it. Such a press is the
    // strip's alone: the view's own pointer handling must not see it.
    bool takesPressAt(QPointF viewPos) const;

    // True from a press that moves the window by hand until its end.
    bool movingByHand() const { return hand_.active(); }

signals:
    // The window system has taken over a move of the window: the window
    // moves without the view seeing the pointer until the button is up.
    void systemMoveStarted();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void endMove() { hand_.end(); }

    bool hover_ = false;
    HandMove hand_;
};

}  // namespace wumble
