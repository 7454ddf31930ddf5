// SPDX-License-Identifier: MIT
#include "view/controls/KeyButton.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace wumble {

namespace {

// The window coming and going takes the focus away and gives it back as it
// was: that says nothing about who gave it.
bool keepsHowItCame(Qt::FocusReason r)
{
    return r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason;
}

}  // namespace

KeyButton::KeyButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void KeyButton::focusInEvent(QFocusEvent* e)
{
    if (!keepsHowItCame(e->reason()))
        byKeyboard_ = e->reason() != Qt::MouseFocusReason;
    focused_ = true;
    QAbstractButton::focusInEvent(e);
    emit keyboardFocusChanged();
}

void KeyButton::focusOutEvent(QFocusEvent* e)
{
    if (!keepsHowItCame(e->reason()))
        byKeyboard_ = false;
    focused_ = false;
    QAbstractButton::focusOutEvent(e);
    emit keyboardFocusChanged();
}

void KeyButton::keyPressEvent(QKeyEvent* e)
{
    // Space presses a button already (on its release); Return and Enter
    // press it at once, as they do a push button.
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

}  // namespace wumble
