// SPDX-License-Identifier: MIT
#include "view/stage/Text.h"

#include <QChar>

namespace wumble {

bool isTrimSpace(char16_t c)
{
    switch (c) {
    case u'\t':
    case u'\v':
    case u'\f':
    case u'\n':
    case u'\r':
    case u' ':
    case 0x00A0:
    case 0x2028:
    case 0x2029:
    case 0xFEFF:
        return true;
    default:
        // Every other space separator (U+1680, U+2000 to U+200A, U+202F,
        // U+205F, U+3000); nothing below U+1680 is one.
        return c >= 0x1680 && QChar::category(char32_t(c)) == QChar::Separator_Space;
    }
}

QString trimText(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isTrimSpace(s[b].unicode()))
        ++b;
    while (e > b && isTrimSpace(s[e - 1].unicode()))
        --e;
    return s.sliced(b, e - b).toString();
}

}  // namespace wumble
