// SPDX-License-Identifier: MIT
#include "view/speech/SpeechBubble.h"

#include "view/stage/Fonts.h"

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
    hide();
}

void SpeechBubble::showText(const QString& text)
{
    text_ = text;
    layout_ = layoutBubble(text, font_);
    // A bubble taller than the space above its bottom edge starts above the
    // window and the parent cuts it off there.
    setGeometry(layout_.bounds());
    update();
    show();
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
