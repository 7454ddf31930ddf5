// SPDX-License-Identifier: MIT
#pragma once
// Tells whether the pointer is in a window: from the moment it enters the
// window's client area until it leaves it, over child widgets too.

#include <QObject>

#include <functional>

class QWidget;

namespace wumble {

class HoverWatch : public QObject {
    Q_OBJECT
public:
    // Watches `view`'s top-level widget; `changed` runs on every change.
    HoverWatch(QWidget* view, std::function<void(bool inside)> changed);
    bool inside() const { return inside_; }
    // Sets the state from where the pointer is known to be, for when the
    // window system sends no crossing (after a move the window manager
    // made).
    void setInside(bool inside) { set(inside); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void set(bool inside);

    QWidget* top_;
    std::function<void(bool)> changed_;
    bool inside_ = false;
};

}  // namespace wumble
