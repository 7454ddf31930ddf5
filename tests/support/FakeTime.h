// SPDX-License-Identifier: MIT
#pragma once
// Fake wall and steady clocks, timers and display frames, advanced by the
// test; and a random source that returns a scripted sequence and counts its
// draws. The two clocks start far apart, so a value read on the wrong one
// shows; advance() moves both, stepWall() only the wall clock.

#include "view/stage/Clock.h"

#include <QtGlobal>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace wumble::test {

class FakeTime final : public Clock, public Scheduler {
public:
    explicit FakeTime(qint64 startMs = 1'700'000'000'000) : now_(startMs) {}

    qint64 nowMs() const override { return now_; }
    qint64 steadyMs() const override { return steady_; }
    void setNow(qint64 ms) { now_ = ms; }

    // The wall clock is set by ms (negative: back); steady time and the
    // timers do not move.
    void stepWall(qint64 ms) { now_ += ms; }

    // Both clocks jump ahead by ms at once, as after a suspend on a system
    // whose steady clock counts the sleep. Every timer that fell due fires
    // once, in order of due time; a repeating one then runs a full period
    // from now, as Qt's timers do after they are late.
    void jump(qint64 ms)
    {
        now_ += ms;
        steady_ += ms;
        std::vector<std::pair<qint64, Id>> due;
        for (const auto& [id, t] : timers_)
            if (!t.resting && t.due <= steady_)
                due.emplace_back(t.due, id);
        std::sort(due.begin(), due.end());
        for (const auto& [at, id] : due) {
            const auto it = timers_.find(id);
            if (it == timers_.end())
                continue;  // cancelled by an earlier callback
            auto fn = it->second.fn;
            if (it->second.period > 0)
                it->second.due = steady_ + it->second.period;
            else
                timers_.erase(it);
            ++fired_;
            fn();
        }
    }

    Id singleShot(qint64 ms, std::function<void()> fn) override { return add(ms, 0, std::move(fn)); }
    Id repeating(qint64 ms, std::function<void()> fn) override { return add(ms, ms, std::move(fn)); }
    void cancel(Id id) override { timers_.erase(id); }
    void rest(Id id) override
    {
        const auto it = timers_.find(id);
        if (it != timers_.end() && it->second.period > 0)
            it->second.resting = true;
    }
    void wake(Id id) override
    {
        const auto it = timers_.find(id);
        if (it == timers_.end() || !it->second.resting)
            return;
        Timer& t = it->second;
        t.resting = false;
        t.due = nextGridPoint(t.origin, t.period, steady_);
    }
    void requestFrame(std::function<void()> fn) override { frames_.push_back(std::move(fn)); }

    // Moves the clock forward, firing every timer that falls due, in order of
    // due time (then of creation).
    void advance(qint64 ms)
    {
        const qint64 end = steady_ + ms;
        for (;;) {
            auto next = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it)
                if (!it->second.resting && it->second.due <= end && (next == timers_.end() || it->second.due < next->second.due))
                    next = it;
            if (next == timers_.end())
                break;
            if (next->second.due > steady_) {
                now_ += next->second.due - steady_;
                steady_ = next->second.due;
            }
            const Id id = next->first;
            auto fn = next->second.fn;
            if (next->second.period > 0)
                next->second.due += next->second.period;
            else
                timers_.erase(next);
            ++fired_;
            fn();
            (void)id;
        }
        now_ += end - steady_;
        steady_ = end;
    }

    // Runs the frame callbacks pending now (not those they request).
    int runFrame(qint64 advanceMs = 0)
    {
        if (advanceMs)
            advance(advanceMs);
        auto batch = std::move(frames_);
        frames_.clear();
        for (auto& f : batch)
            f();
        return int(batch.size());
    }

    int pendingFrames() const { return int(frames_.size()); }
    int pendingTimers() const
    {
        return int(std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t.second.resting; }));
    }
    int firedTimers() const { return fired_; }
    bool isPending(Id id) const { return timers_.count(id) != 0; }
    bool isResting(Id id) const { return timers_.count(id) != 0 && timers_.at(id).resting; }
    // Delays of pending timers, for checking what start-up armed.
    std::vector<qint64> periods() const
    {
        std::vector<qint64> v;
        for (const auto& [id, t] : timers_)
            if (!t.resting)
                v.push_back(t.period ? t.period : t.due - steady_);
        return v;
    }

private:
    struct Timer {
        qint64 due;
        qint64 period;
        std::function<void()> fn;
        qint64 origin = 0;  // when it was armed
        bool resting = false;
    };
    Id add(qint64 ms, qint64 period, std::function<void()> fn)
    {
        const Id id = nextId_++;
        timers_.emplace(id, Timer{steady_ + ms, period, std::move(fn), steady_});
        return id;
    }

    qint64 now_;
    qint64 steady_ = 50'000'000;  // some 14 hours after boot
    std::map<Id, Timer> timers_;
    std::vector<std::function<void()>> frames_;
    Id nextId_ = 1;
    int fired_ = 0;
};

class ScriptedRandom final : public Random {
public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<double> values) : values_(values) {}

    void push(double v) { values_.push_back(v); }
    double next() override
    {
        ++draws;
        if (values_.empty())
            return fallback;
        const double v = values_.front();
        values_.pop_front();
        return v;
    }

    int draws = 0;
    double fallback = 0.5;  // after the script runs out

private:
    std::deque<double> values_;
};

}  // namespace wumble::test
