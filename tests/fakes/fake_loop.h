#pragma once
// A Loop on virtual time: nothing runs until the test advances the clock, so a 120-second
// timeout is tested in microseconds. post() is thread-safe; everything else is main-thread.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/platform/loop.h"

namespace tidewell::testing {

class FakeLoop : public Loop {
public:
    explicit FakeLoop(Seconds wallStart = 1'800'000'000.0) : wallStart_(wallStart) {}

    void post(std::function<void()> fn) override {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(fn));
    }

    std::unique_ptr<Timer> after(Seconds delay, std::function<void()> fn) override {
        return schedule(delay, 0, std::move(fn));
    }

    std::unique_ptr<Timer> every(Seconds interval, std::function<void()> fn) override {
        return schedule(interval, interval, std::move(fn));
    }

    Seconds now() const override { return wallStart_ + clock_; }
    Seconds uptime() const override { return clock_; }

    // Runs everything posted so far (and what that posts in turn).
    void drain() {
        for (;;) {
            std::vector<std::function<void()>> batch;
            {
                std::lock_guard lock(postedMutex_);
                batch.swap(posted_);
            }
            if (batch.empty()) return;
            for (auto& fn : batch) fn();
        }
    }

    // The main thread is held up (the process stopped, a long task): the clock moves on and
    // nothing runs; what fell due meanwhile runs at the next advance().
    void stall(Seconds seconds) { clock_ += seconds; }

    // Moves the clock forward, running posted work and every timer that falls due, in order.
    void advance(Seconds seconds) {
        const Seconds target = clock_ + seconds;
        drain();
        for (;;) {
            auto next = std::min_element(timers_.begin(), timers_.end(), [](auto& a, auto& b) {
                return std::pair(a.second.due, a.first) < std::pair(b.second.due, b.first);
            });
            if (next == timers_.end() || next->second.due > target + 1e-9) break;
            clock_ = std::max(clock_, next->second.due);
            const std::uint64_t id = next->first;
            auto fn = next->second.fn;
            if (next->second.interval > 0) {
                next->second.due += next->second.interval;
            } else {
                timers_.erase(next);
            }
            fn();
            (void)id;
            drain();
        }
        clock_ = target;
        drain();
    }

    std::size_t pendingTimers() const { return timers_.size(); }

private:
    struct Entry {
        Seconds due;
        Seconds interval;
        std::function<void()> fn;
    };

    class Handle : public Timer {
    public:
        Handle(std::weak_ptr<bool> alive, FakeLoop* loop, std::uint64_t id)
            : alive_(std::move(alive)), loop_(loop), id_(id) {}
        ~Handle() override { cancel(); }
        void cancel() override {
            if (alive_.lock()) loop_->timers_.erase(id_);
        }

    private:
        std::weak_ptr<bool> alive_;
        FakeLoop* loop_;
        std::uint64_t id_;
    };

    std::unique_ptr<Timer> schedule(Seconds delay, Seconds interval, std::function<void()> fn) {
        const std::uint64_t id = nextId_++;
        timers_[id] = Entry{clock_ + std::max(0.0, delay), interval, std::move(fn)};
        return std::make_unique<Handle>(alive_, this, id);
    }

    Seconds wallStart_;
    Seconds clock_ = 0;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, Entry> timers_;
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tidewell::testing
