// SPDX-License-Identifier: MIT
#include "view/controls/Looks.h"

#include <QGuiApplication>

namespace wumble {

void chooseLook(ViewState& s, LookField field, int index)
{
    switch (field) {
    case LookField::Design:
        s.design = index;
        break;
    case LookField::Cat:
        s.cat = index;
        break;
    case LookField::Bg:
        s.bg = index;
        break;
    case LookField::Weather:
        s.weather = index;
        break;
    }
}

void stepScene(ViewState& s)
{
    s.bg = (s.bg + 1) % SCENE_COUNT;
}

bool typesLowercaseB(int key, const QString& text, Qt::KeyboardModifiers mods, bool capsLock)
{
    if (text == QLatin1String("b"))
        return true;
    if (text == QLatin1String("B"))
        return false;
    // With Ctrl or Meta held the event carries a control character (or no
    // text) instead of the letter; the key code and the case modifiers tell
    // which letter it would have typed.
    const bool control = text.isEmpty() || (text.size() == 1 && text.at(0).unicode() < 0x20);
    return control && key == Qt::Key_B && !mods.testFlag(Qt::ShiftModifier) && !capsLock;
}

bool typesLowercaseB(const QKeyEvent& e)
{
    // On X11 the native state carries Caps Lock as LockMask (bit 1); other
    // platforms put the capital into the text, which is checked first.
    const bool capsLock = QGuiApplication::platformName() == QLatin1String("xcb") && (e.nativeModifiers() & 0x2);
    return typesLowercaseB(e.key(), e.text(), e.modifiers(), capsLock);
}

}  // namespace wumble
