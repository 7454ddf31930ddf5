// SPDX-License-Identifier: MIT
#pragma once
// What a screen reader finds of the speech bubble: a notification whose name
// and text are the line it shows, and nothing while it is hidden. Qt makes
// the object only when something asks for it.

#include <QAccessibleWidget>

namespace wumble {

class SpeechBubble;

class BubbleAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit BubbleAccessible(SpeechBubble* bubble);

    // Makes Qt build this object for every speech bubble (once per program).
    static void install();

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // The line as a read-only text.
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QString spoken() const;
};

}  // namespace wumble
