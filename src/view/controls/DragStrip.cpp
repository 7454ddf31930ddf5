// SPDX-License-Identifier: MIT
#include "view/controls/DragStrip.h"

#include "view/controls/Swatches.h"
#include "view/stage/Fonts.h"
#include "view/stage/Surface.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace wumble {

namespace {

constexpr Color DOTS = C("rgba(255, 248, 236, .55)");
const QString DOTS_TEXT = QStringLiteral("\u00b7 \u00b7 \u00b7");

}  // namespace

DragStrip::DragStrip(QWidget* view)
    : QWidget(view)
{
    setObjectName(QStringLiteral("drag"));
    setAccessibleName(QStringLiteral("drag strip"));
    setAccessibleDescription(QStringLiteral("drag it to move the window"));
    setGeometry(0, 0, Surface::W, HEIGHT);
    setFont(monoFont(10, true));
    setFocusPolicy(Qt::NoFocus);
    // Moves without a button reach the strip too, so that a drag whose
    // release went astray ends at the next move.
    setMouseTracking(true);
}

void DragStrip::setHover(bool inside)
{
    if (hover_ == inside)
        return;
    hover_ = inside;
    update();
}

void DragStrip::paintEvent(QPaintEvent*)
{
    if (!hover_)
        return;
    QPainter p(this);
    p.setFont(font());
    p.setPen(toQColor(DOTS));
    // Centred across the strip on its first text line.
    const QFontMetricsF fm(font());
    const double x = (width() - fm.horizontalAdvance(DOTS_TEXT)) / 2;
    p.drawText(QPointF(x, fm.ascent()), DOTS_TEXT);
}

bool DragStrip::takesPressAt(QPointF viewPos) const
{
    const QWidget* view = parentWidget();
    return view->childAt(viewPos.toPoint()) == this;
}

void DragStrip::mousePressEvent(QMouseEvent* e)
{
    // The press is the strip's alone, whichever button.
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    QWidget* win = window();
    QWindow* handle = win->windowHandle();
    if (handle && handle->startSystemMove()) {
        emit systemMoveStarted();
        return;
    }
    hand_.start(win, e->globalPosition());
}

void DragStrip::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();
    if (!hand_.active())
        return;
    // The release may never arrive (after a grab elsewhere, say): a move
    // without the button ends the drag as well.
    if (!(e->buttons() & Qt::LeftButton)) {
        endMove();
        return;
    }
    hand_.follow(e->globalPosition());
}

void DragStrip::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    if (e->button() == Qt::LeftButton)
        endMove();
}

void DragStrip::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double click has already started a move; the
    // window is not resizable, so there is nothing to maximise.
    e->accept();
}

void DragStrip::hideEvent(QHideEvent* e)
{
    endMove();
    QWidget::hideEvent(e);
}

}  // namespace wumble
