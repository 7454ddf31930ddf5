// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

namespace wumble {

// The built-in voice lines, in order.
inline const QStringList& DEFAULT_PHRASES()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls get the same list. C++ runs this initialiser once even if threads race
    // here.
    static const QStringList lines = {
        QStringLiteral("mrrp?"),
        QStringLiteral("purrrr..."),
        QStringLiteral("*stretches*"),
        QStringLiteral("zzz..."),
        QStringLiteral("mew!"),
        QStringLiteral("the sun spot is mine."),
        QStringLiteral("*blinks slowly at you*"),
        QStringLiteral("*kneads the rug*"),
        QStringLiteral("i knocked nothing over. promise."),
        QStringLiteral("it is cozy here."),
    };
    return lines;
}

}  // namespace wumble
