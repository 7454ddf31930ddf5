// SPDX-License-Identifier: MIT
#pragma once
// Time, randomness and timers reach the pet view through these small
// interfaces, so that tests drive it with a fake clock, scripted random
// numbers and timers that fire when the fake clock passes them.

#include <QtGlobal>

#include <functional>

namespace wumble {

struct LocalTime {
    int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
    int hour = 0, minute = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Wall clock: whole milliseconds since 1970-01-01 00:00 UTC. It steps
    // when the user or the network sets the time, so it serves only what the
    // user reads as time: the time of day, dates, calendar windows.
    virtual qint64 nowMs() const = 0;
    // Steady clock: whole milliseconds from an arbitrary origin, never
    // negative, never stepped, running at the pace of the timers. The view's
    // own deadlines and intervals (poses, squash, purr spacing, carry
    // release) are read on it, so a step of the wall clock leaves them alone.
    virtual qint64 steadyMs() const = 0;
    // The instant broken into local calendar time (the process's time zone).
    virtual LocalTime local(qint64 ms) const;
};

class Random {
public:
    virtual ~Random() = default;
    // A uniform number in [0, 1).
    virtual double next() = 0;
};

class Scheduler {
public:
    using Id = quint64;  // 0 is never a timer
    virtual ~Scheduler() = default;
    virtual Id singleShot(qint64 ms, std::function<void()> fn) = 0;
    virtual Id repeating(qint64 ms, std::function<void()> fn) = 0;
    virtual void cancel(Id id) = 0;
    // A repeating timer that rests fires no more until it is woken. Woken, it
    // fires next at the first point of its own period grid (counted from when
    // it was armed) after now, so it keeps its phase. Waking a timer that is
    // not resting does nothing.
    virtual void rest(Id id) = 0;
    virtual void wake(Id id) = 0;
    // One call of fn at the next display refresh.
    virtual void requestFrame(std::function<void()> fn) = 0;
};

// The first point of the grid origin + k * period (k = 1, 2, ...) after now.
constexpr qint64 nextGridPoint(qint64 origin, qint64 period, qint64 now)
{
    return now < origin ? origin + period : origin + period * ((now - origin) / period + 1);
}

class SystemClock final : public Clock {
public:
    qint64 nowMs() const override;
    qint64 steadyMs() const override;
};

class SystemRandom final : public Random {
public:
    double next() override;
};

}  // namespace wumble
