#include "view/stage/Clock.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace wumble {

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

double SystemRandom::next()
{
    return QRandomGenerator::global()->generateDouble();
}

}  // namespace wumble
