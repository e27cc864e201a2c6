#pragma once
// A real Loop for integration tests and benchmarks: a main thread of its own that runs posted
// work in order. Timers are not needed by the code these serve and are not offered.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/platform/loop.h"

namespace tidewell::testing {

// Runs fn on the thread of `loop` (not the calling one) and waits for it.
inline void runAndWait(Loop& loop, const std::function<void()>& fn) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    loop.post([&] {
        fn();
        std::lock_guard lock(m);
        done = true;
        cv.notify_all();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
}

class ThreadLoop : public Loop {
public:
    ThreadLoop() : thread_([this] { run(); }) {}
    ~ThreadLoop() override {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void post(std::function<void()> fn) override {
        {
            std::lock_guard lock(mutex_);
            work_.push_back(std::move(fn));
        }
        wake_.notify_all();
    }
    std::unique_ptr<Timer> after(Seconds, std::function<void()>) override { throw std::logic_error("no timers"); }
    std::unique_ptr<Timer> every(Seconds, std::function<void()>) override { throw std::logic_error("no timers"); }
    Seconds now() const override {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    }
    Seconds uptime() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // Runs fn on the loop's thread and waits for it.
    void run(const std::function<void()>& fn) { runAndWait(*this, fn); }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return quit_ || !work_.empty(); });
            if (quit_) return;
            auto fn = std::move(work_.front());
            work_.pop_front();
            lock.unlock();
            fn();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace tidewell::testing
