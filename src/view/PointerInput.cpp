// SPDX-License-Identifier: MIT
#include "view/PointerInput.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace wumble {

PointerInput::PointerInput(QWidget* view, QSizeF surfaceSize, Handlers handlers)
    : QObject(view)
    , view_(view)
    , surfaceSize_(surfaceSize)
    , h_(std::move(handlers))
{
    QCoreApplication::instance()->installEventFilter(this);
}

PointerInput::~PointerInput()
{
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QPointF PointerInput::toSurface(QPointF windowPos) const
{
    QPointF p = windowPos;
    if (view_->window() != view_)
        p = view_->mapFrom(view_->window(), windowPos);
    const QSize sz = view_->size();
    if (sz.width() > 0 && sz.height() > 0)
        p = QPointF(p.x() * surfaceSize_.width() / sz.width(), p.y() * surfaceSize_.height() / sz.height());
    return p;
}

bool PointerInput::insideWindow(QPointF windowPos) const
{
    const QSize sz = view_->window()->size();
    return windowPos.x() >= 0 && windowPos.y() >= 0 && windowPos.x() < sz.width() && windowPos.y() < sz.height();
}

void PointerInput::leftWindow()
{
    if (!inside_)
        return;
    inside_ = false;
    lastGlobal_.reset();
    if (h_.leave)
        h_.leave();
}

QPointF PointerInput::movementTo(QPointF globalPos)
{
    // Qt gives no movement with a move; the step from the previous event's
    // global position stands in for it (screen pixels, like the window).
    const QPointF d = lastGlobal_ ? globalPos - *lastGlobal_ : QPointF(0, 0);
    lastGlobal_ = globalPos;
    const QSize sz = view_->size();
    if (sz.width() > 0 && sz.height() > 0)
        return QPointF(d.x() * surfaceSize_.width() / sz.width(), d.y() * surfaceSize_.height() / sz.height());
    return d;
}

bool PointerInput::eventFilter(QObject* watched, QEvent* e)
{
    if (!watched->isWindowType())
        return false;
    QWidget* top = view_->window();
    if (watched != top->windowHandle())
        return false;
    if (h_.enabled && !h_.enabled())
        return false;

    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        // A double click arrives as a press and then a MouseButtonDblClick
        // for the same press; only the press counts.
        auto* me = static_cast<QMouseEvent*>(e);
        lastGlobal_ = me->globalPosition();
        inside_ = true;  // a press is always inside, even before any move
        if (h_.press)
            h_.press(toSurface(me->position()));
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        lastGlobal_ = me->globalPosition();
        // Released outside: the pointer has left, and the release that
        // follows the leave no longer counts as a tap.
        if (!insideWindow(me->position()))
            leftWindow();
        if (h_.release)
            h_.release();
        break;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        // With a button held the window system keeps sending moves after the
        // pointer has left the window, and holds the leave back until the
        // release. The first move outside is the leave; the moves outside
        // after it are not the window's.
        if (!insideWindow(me->position())) {
            leftWindow();
            break;
        }
        inside_ = true;
        const QPointF delta = movementTo(me->globalPosition());
        if (h_.move)
            h_.move(toSurface(me->position()), delta);
        break;
    }
    case QEvent::Leave:
        // Also the leave held back until a release outside, after that
        // release has already ended the stroke: a second leave changes
        // nothing the view shows.
        inside_ = false;
        lastGlobal_.reset();
        if (h_.leave)
            h_.leave();
        break;
    default:
        break;
    }
    return false;
}

}  // namespace wumble
