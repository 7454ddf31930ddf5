// SPDX-License-Identifier: MIT
#include "view/controls/HoverWatch.h"

#include <QEnterEvent>
#include <QEvent>
#include <QWidget>

namespace wumble {

HoverWatch::HoverWatch(QWidget* view, std::function<void(bool)> changed)
    : QObject(view)
    , top_(view->window())
    , changed_(std::move(changed))
{
    // The top-level widget gets Enter when the pointer comes into the window
    // (over whichever child) and Leave only when it leaves the window: moves
    // between its children send it neither.
    top_->installEventFilter(this);
}

bool HoverWatch::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == top_) {
        if (e->type() == QEvent::Enter) {
            // A window manager may send crossing events while it moves or
            // focuses the window; only an enter at a point of the window
            // means the pointer is over it.
            const auto* enter = dynamic_cast<QEnterEvent*>(e);
            if (!enter || top_->rect().contains(enter->position().toPoint()))
                set(true);
        }
        else if (e->type() == QEvent::Leave)
            set(false);
    }
    return false;
}

void HoverWatch::set(bool inside)
{
    if (inside_ == inside)
        return;
    inside_ = inside;
    if (changed_)
        changed_(inside);
}

}  // namespace wumble
