// SPDX-License-Identifier: MIT
#pragma once
// Timers of the running program: QTimers on the main thread. Precise timers,
// because Qt's default coarse timers may fire up to 5 % early.

#include "view/stage/Clock.h"

#include <QElapsedTimer>
#include <QObject>

#include <unordered_map>

class QTimer;

namespace wumble {

class QtScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    Id singleShot(qint64 ms, std::function<void()> fn) override;
    Id repeating(qint64 ms, std::function<void()> fn) override;
    void cancel(Id id) override;
    void rest(Id id) override;
    void wake(Id id) override;
    void requestFrame(std::function<void()> fn) override;

    // The display refresh interval used for frames, in ms.
    int frameIntervalMs() const { return frameMs_; }

private:
    Id start(qint64 ms, bool single, std::function<void()> fn);

    struct Entry {
        QTimer* timer;
        qint64 period;   // 0 for a single shot
        qint64 origin;   // when it was armed, on clock_
        bool resting = false;
        bool waking = false;  // the one shot to the grid point is pending
    };
    std::unordered_map<Id, Entry> timers_;
    QElapsedTimer clock_;  // monotonic
    Id nextId_ = 1;
    int frameMs_ = 16;
};

}  // namespace wumble
