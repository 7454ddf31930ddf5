#include "view/settings/HoverWatch.h"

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
        if (e->type() == QEvent::Enter)
            set(true);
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
