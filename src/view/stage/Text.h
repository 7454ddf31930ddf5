// SPDX-License-Identifier: MIT
#pragma once
// Text helpers shared by the speech and settings modules.

#include <QString>
#include <QStringView>

namespace wumble {

// True for the characters trimText removes: tab, vertical tab, form feed,
// every space separator (space, no-break space and the other Zs characters),
// U+FEFF, and the line terminators LF, CR, U+2028 and U+2029. Unlike
// QChar::isSpace it keeps U+0085 and drops U+FEFF.
bool isTrimSpace(char16_t c);

// The text without trimmable characters at either end; the inside is kept.
QString trimText(QStringView s);

}  // namespace wumble
