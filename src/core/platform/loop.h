#pragma once
// The main thread. Everything in the core runs on it; other threads only hand work to it with
// post(). Real: the Qt event loop. Tests: a virtual clock advanced by hand.
#include <chrono>
#include <functional>
#include <memory>

namespace tidewell {

// A scheduled action. Cancelling (or destroying the handle) guarantees it will not run.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
};

class Loop {
public:
    using Seconds = double;
    virtual ~Loop() = default;

    // Runs fn on the main thread soon, in posting order. Safe from any thread.
    virtual void post(std::function<void()> fn) = 0;
    // Runs fn once on the main thread after the delay. Main thread only.
    virtual std::unique_ptr<Timer> after(Seconds delay, std::function<void()> fn) = 0;
    // Runs fn every interval until the handle is cancelled or destroyed. Main thread only.
    virtual std::unique_ptr<Timer> every(Seconds interval, std::function<void()> fn) = 0;
    // Wall clock, seconds since the Unix epoch.
    virtual Seconds now() const = 0;
    // Monotonic seconds since an arbitrary start.
    virtual Seconds uptime() const = 0;
};

}  // namespace tidewell
