#pragma once
// Timers of the running program: QTimers on the main thread. Precise timers,
// because Qt's default coarse timers may fire up to 5 % early.

#include "view/stage/Clock.h"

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
    void requestFrame(std::function<void()> fn) override;

    // The display refresh interval used for frames, in ms.
    int frameIntervalMs() const { return frameMs_; }

private:
    Id start(qint64 ms, bool single, std::function<void()> fn);

    std::unordered_map<Id, QTimer*> timers_;
    Id nextId_ = 1;
    int frameMs_ = 16;
};

}  // namespace wumble
