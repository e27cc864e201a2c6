#pragma once
// A serial queue: work posted to it runs one item at a time, in order, on one thread that is
// not the main thread. The capture run owns one; its screen stream paces itself on it.
#include <functional>
#include <memory>

#include "core/platform/loop.h"

namespace tidewell {

class TaskQueue {
public:
    virtual ~TaskQueue() = default;
    // Runs fn on the queue, after everything posted before. Safe from any thread.
    virtual void post(std::function<void()> fn) = 0;
    // Runs fn on the queue every interval, first after one interval, between posted items.
    // After cancel() returns, fn is not running and never runs again (cancel from inside fn
    // only prevents later runs). Safe from any thread.
    virtual std::unique_ptr<Timer> every(Loop::Seconds interval, std::function<void()> fn) = 0;
};

}  // namespace tidewell
