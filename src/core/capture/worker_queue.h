#pragma once
// A TaskQueue on its own thread. Destruction drops what has not run yet and joins the thread;
// it must not happen on the queue's own thread.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/capture/growing_ring.h"
#include "core/platform/task_queue.h"

namespace tidewell {

class WorkerQueue final : public TaskQueue {
public:
    explicit WorkerQueue(std::string name);
    ~WorkerQueue() override;
    WorkerQueue(const WorkerQueue&) = delete;
    WorkerQueue& operator=(const WorkerQueue&) = delete;

    void post(std::function<void()> fn) override;
    std::unique_ptr<Timer> every(Loop::Seconds interval, std::function<void()> fn) override;

    // Blocks until everything posted before has run. Not on the queue's thread.
    void settle();
    bool onQueue() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    class Repeating;
    using Clock = std::chrono::steady_clock;
    struct Job {
        std::shared_ptr<Repeating> owner;
        Clock::duration interval;
        Clock::time_point due;
    };

    void run(const std::string& name);
    void cancel(const std::shared_ptr<Repeating>& job);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    GrowingRing<std::function<void()>> work_;  // steady posting allocates nothing
    std::uint64_t posted_ = 0;
    std::uint64_t done_ = 0;
    std::vector<Job> jobs_;
    const Repeating* running_ = nullptr;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace tidewell
