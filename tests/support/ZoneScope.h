// SPDX-License-Identifier: MIT
#pragma once
// Runs a block of a test in a fixed local time zone (TZ), restoring the
// previous zone afterwards. Qt's local-time functions call tzset() themselves,
// so the change takes effect at once.

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace wumble::test {

class ZoneScope {
public:
    explicit ZoneScope(const QByteArray& zone)
        : had_(qEnvironmentVariableIsSet("TZ"))
        , old_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    bool had_;
    QByteArray old_;
};

}  // namespace wumble::test
