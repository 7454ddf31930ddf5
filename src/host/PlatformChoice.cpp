// SPDX-License-Identifier: MIT
#include "host/PlatformChoice.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace wumble {

void choosePlatform()
{
    // A variable set to an empty string also counts as set.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;  // the user's explicit choice wins
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
                         || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    // An empty DISPLAY counts as no X server: the variable then stays unset and Qt picks the
    // platform itself.
    if (wayland && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
}

}  // namespace wumble
