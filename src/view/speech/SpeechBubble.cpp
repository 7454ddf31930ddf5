// SPDX-License-Identifier: MIT
#include "view/speech/SpeechBubble.h"

#include "view/speech/BubbleAccessible.h"
#include "view/stage/Fonts.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

namespace wumble {

SpeechBubble::SpeechBubble(QWidget* parent)
    : QWidget(parent)
    , font_(monoFont(11))
{
    setObjectName(QStringLiteral("bubble"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    BubbleAccessible::install();
    hide();
}

void SpeechBubble::showText(const QString& text)
{
    const QString before = spokenText();
    const bool wasShown = !isHidden();
    text_ = text;
    layout_ = layoutBubble(text, font_);
    // A bubble taller than the space above its bottom edge starts above the
    // window and the parent cuts it off there.
    setGeometry(layout_.bounds());
    update();
    show();
    // Showing a hidden bubble announces it; a line in place of another, even
    // the same one, is a new line said.
    if (wasShown)
        announce(before);
}

void SpeechBubble::setVisible(bool visible)
{
    const QString before = spokenText();
    QWidget::setVisible(visible);
    if (spokenText() != before)
        announce(before);
}

void SpeechBubble::announce(const QString& before)
{
    // Nobody listens unless accessibility is on: then nothing is built.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleTextUpdateEvent replaced(this, 0, before, spokenText());
    QAccessible::updateAccessibility(&replaced);
}

QRegion SpeechBubble::coveredArea() const
{
    // Border, paper, text and the tail over them are opaque and painted
    // within the body; only the antialiased corners let the parent show.
    const QRect body = layout_.body;
    QRegion covered(body.adjusted(BUBBLE_RADIUS, 0, -BUBBLE_RADIUS, 0));
    covered += body.adjusted(0, BUBBLE_RADIUS, 0, -BUBBLE_RADIUS);
    return covered;
}

void SpeechBubble::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.translate(-pos());
    paintBubble(p, layout_, font_, e->rect().translated(pos()));
}

}  // namespace wumble
