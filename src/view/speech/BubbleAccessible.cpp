// SPDX-License-Identifier: MIT
#include "view/speech/BubbleAccessible.h"

#include "view/speech/SpeechBubble.h"

namespace wumble {

namespace {

// Qt offers the object's class name here, then those of its base classes, until a factory returns
// an interface.
QAccessibleInterface* bubbleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(SpeechBubble::staticMetaObject.className()))
        return new BubbleAccessible(static_cast<SpeechBubble*>(object));
    // Null passes the object on, so other widgets keep their usual interfaces.
    return nullptr;
}

}  // namespace

BubbleAccessible::BubbleAccessible(SpeechBubble* bubble)
    : QAccessibleWidget(bubble, QAccessible::Notification)
{
}

void BubbleAccessible::install()
{
    // The static's initialiser runs on the first call only, so later calls register nothing.
    static const bool installed = [] {
        QAccessible::installFactory(bubbleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QString BubbleAccessible::spoken() const
{
    // The cast holds because the constructor accepts only a SpeechBubble.
    return static_cast<const SpeechBubble*>(object())->spokenText();
}

QString BubbleAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return spoken();
    case QAccessible::Description:
        return QStringLiteral("what the cat says");
    default:
        return QAccessibleWidget::text(t);
    }
}

void* BubbleAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // Cast before the pointer becomes void*: the text base lies at another address than the
    // object's start.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QString BubbleAccessible::text(int startOffset, int endOffset) const
{
    const QString s = spoken();
    if (endOffset < 0 || endOffset > s.size())
        endOffset = int(s.size());
    // Bounded after the end, so the length can't go negative: for "hello", (2, -1) gives "llo" and
    // (9, 3) gives "".
    startOffset = qBound(0, startOffset, endOffset);
    return s.mid(startOffset, endOffset - startOffset);
}

int BubbleAccessible::characterCount() const
{
    return int(spoken().size());
}

QString BubbleAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

}  // namespace wumble
