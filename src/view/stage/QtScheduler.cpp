// SPDX-License-Identifier: MIT
#include "view/stage/QtScheduler.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace wumble {

// Runs callbacks on timers that are looked up by id in a shared table. Single and repeating timers
// share one start path, and their entry lives until cancel() erases it. A repeating timer can be
// rested and later woken: wake() arms one shot to the next grid point, and the timeout handler
// then restores the normal period. Frame callbacks bypass the table.
QtScheduler::QtScheduler(QObject* parent)
    : QObject(parent)
{
    clock_.start();
    if (auto* screen = QGuiApplication::primaryScreen()) {
        const double hz = screen->refreshRate();
        // A rate outside 20 to 500 Hz leaves the default 16 ms; 60 Hz gives 1000 / 60 = 16.67,
        // rounded to 17.
        if (hz >= 20 && hz <= 500)
            frameMs_ = std::max(1, int(std::lround(1000.0 / hz)));
    }
}

QtScheduler::~QtScheduler() = default;

Scheduler::Id QtScheduler::start(qint64 ms, bool single, std::function<void()> fn)
{
    const Id id = nextId_++;
    auto* t = new QTimer(this);
    t->setTimerType(Qt::PreciseTimer);
    t->setSingleShot(single);
    t->setInterval(std::chrono::milliseconds(ms));
    connect(t, &QTimer::timeout, this, [this, id, single, fn = std::move(fn)] {
        if (single) {
            cancel(id);  // forget it before the callback, which may start another
        } else {
            // The shot that woke a resting timer lands on its grid; from
            // there it repeats at its period again.
            const auto it = timers_.find(id);
            // Restarted before fn() runs, so a callback that rests or cancels its own timer has
            // the last word.
            if (it != timers_.end() && it->second.waking) {
                Entry& e = it->second;
                e.waking = false;
                e.timer->setSingleShot(false);
                e.timer->start(std::chrono::milliseconds(e.period));
            }
        }
        fn();
    });
    timers_.emplace(id, Entry{t, single ? 0 : ms, clock_.elapsed()});
    t->start();
    return id;
}

Scheduler::Id QtScheduler::singleShot(qint64 ms, std::function<void()> fn)
{
    return start(ms, true, std::move(fn));
}

Scheduler::Id QtScheduler::repeating(qint64 ms, std::function<void()> fn)
{
    return start(ms, false, std::move(fn));
}

void QtScheduler::cancel(Id id)
{
    const auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    it->second.timer->stop();
    // Deletion is deferred because cancel() can run inside this timer's own timeout handler, whose
    // captured callback must outlive the call.
    it->second.timer->deleteLater();
    timers_.erase(it);
}

void QtScheduler::rest(Id id)
{
    const auto it = timers_.find(id);
    // Single shots are stored with period 0, so resting them does nothing.
    if (it == timers_.end() || it->second.period == 0)
        return;
    it->second.resting = true;
    it->second.waking = false;
    it->second.timer->stop();
}

void QtScheduler::wake(Id id)
{
    const auto it = timers_.find(id);
    // A second wake() returns here, leaving the pending shot alone.
    if (it == timers_.end() || !it->second.resting)
        return;
    Entry& e = it->second;
    e.resting = false;
    e.waking = true;
    const qint64 now = clock_.elapsed();
    const qint64 next = nextGridPoint(e.origin, e.period, now);
    e.timer->setSingleShot(true);
    e.timer->start(std::chrono::milliseconds(next - now));
}

void QtScheduler::requestFrame(std::function<void()> fn)
{
    // Has no id, so cancel() cannot reach it; it is dropped if the scheduler is destroyed first.
    QTimer::singleShot(frameMs_, Qt::PreciseTimer, this, std::move(fn));
}

}  // namespace wumble
