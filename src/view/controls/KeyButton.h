// SPDX-License-Identifier: MIT
#pragma once
// A button of the window's own controls (a swatch, the editor button, the
// close glyph) that the keyboard can use: Tab brings the focus to it, Space,
// Return and Enter press it, and it tells whether it holds the focus because
// the keyboard put it there. A click also gives it the focus, but not that
// kind: nothing shows a focus the pointer gave.

#include <QAbstractButton>

namespace wumble {

// What a focused control looks like (the editor's fields take it too).
inline constexpr const char* KEY_FOCUS_COLOR = "#e69a52";

class KeyButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit KeyButton(QWidget* parent);

    // Holds the keyboard focus, given by a key (Tab, Shift+Tab) or by the
    // program, not by a click.
    bool keyboardFocus() const { return focused_ && byKeyboard_; }
    // Has the focus but has not heard of it yet: the focus is passing to it
    // and the button it leaves is hearing first.
    bool focusArriving() const { return hasFocus() && !focused_; }
    // Was given the focus by a key last time, whether or not the window is
    // active now.
    bool focusedByKeyboard() const { return byKeyboard_; }

signals:
    // keyboardFocus() may have changed.
    void keyboardFocusChanged();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool focused_ = false;  // between a focus-in and a focus-out event
    bool byKeyboard_ = false;
};

}  // namespace wumble
