// SPDX-License-Identifier: MIT
#include "view/controls/SceneKey.h"

#include "view/controls/Looks.h"

#include <QKeyEvent>
#include <QWidget>

namespace wumble {

// Filters the view's key presses: one that types a lowercase b runs `step_` and is consumed,
// unless `typing_` reports true.
SceneKey::SceneKey(QWidget* view, std::function<bool()> typing, std::function<void()> step)
    : QObject(view)
    , view_(view)
    , typing_(std::move(typing))
    , step_(std::move(step))
{
    view->installEventFilter(this);
}

bool SceneKey::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != view_ || e->type() != QEvent::KeyPress)
        return false;
    // Auto-repeated presses count like the first.
    const auto* ke = static_cast<QKeyEvent*>(e);
    // An empty `typing_` counts as not typing; `step_` has no such check and must be set.
    if (!typesLowercaseB(*ke) || (typing_ && typing_()))
        return false;
    step_();
    return true;
}

}  // namespace wumble
