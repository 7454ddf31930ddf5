// SPDX-License-Identifier: MIT
#include "view/stage/Clock.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <chrono>

namespace wumble {

// Supplies real time and randomness from Qt and the standard library. local breaks an instant into
// calendar fields with the zone offset that applies at that instant, and does not depend on which
// clock nowMs reads.
LocalTime Clock::local(qint64 ms) const
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    const QDate d = t.date();
    const QTime tm = t.time();
    return {d.year(), d.month(), d.day(), tm.hour(), tm.minute()};
}

qint64 SystemClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 SystemClock::steadyMs() const
{
    // CLOCK_MONOTONIC on Linux, the clock the timers run on.
    using namespace std::chrono;
    // The cast drops any fraction of a millisecond.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double SystemRandom::next()
{
    return QRandomGenerator::global()->generateDouble();
}

}  // namespace wumble
