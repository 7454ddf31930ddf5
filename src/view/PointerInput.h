// SPDX-License-Identifier: MIT
#pragma once
// Pointer input for the whole window. The pet's handlers must see every
// press, release and move anywhere in the window, over the overlays too, and
// the pointer leaving the window. Widgets consume or re-route mouse events on
// their way down the widget tree, so this reads them one level up, where the
// window system hands them to the native window: each event exactly once, in
// window coordinates, before any widget sees it, whatever child lies under the
// pointer. It watches from the application so that a re-created native window
// is still watched.

#include <QObject>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>

class QWidget;

namespace wumble {

class PointerInput : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(QPointF pos)> press;
        std::function<void()> release;
        std::function<void(QPointF pos, QPointF delta)> move;
        std::function<void()> leave;
        std::function<bool()> enabled;  // handlers run only while this holds
    };

    // Positions are reported in `view`'s coordinates, scaled to `surfaceSize`
    // when the view is drawn at another size.
    PointerInput(QWidget* view, QSizeF surfaceSize, Handlers handlers);
    ~PointerInput() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPointF toSurface(QPointF windowPos) const;
    QPointF movementTo(QPointF globalPos);
    bool insideWindow(QPointF windowPos) const;
    // The pointer has left: the leave handler runs once, if it was inside.
    void leftWindow();

    QWidget* view_;
    QSizeF surfaceSize_;
    Handlers h_;
    // Global position of the previous pointer event, for the movement.
    std::optional<QPointF> lastGlobal_;
    // A move inside the window was handed on and no leave since.
    bool inside_ = false;
};

}  // namespace wumble
