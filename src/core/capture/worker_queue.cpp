/*
 * One thread runs posted functions in order and, when none wait, the repeating job that is due
 * soonest. The work, the job list and the counters are shared under mutex_, which is released
 * while a callback runs so that callbacks may post or cancel. Cancelling removes a job from the
 * list and then waits on the job's own mutex for a run in progress.
 */
#include "core/capture/worker_queue.h"

#include <algorithm>
#include <chrono>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace tidewell {

namespace {
void nameThisThread(const std::string& name) {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());  // the kernel keeps 15 bytes
#else
    (void)name;
#endif
}
}  // namespace

// The handle of a repeating job. The job runs under `running` so cancel() can wait for it.
class WorkerQueue::Repeating : public Timer, public std::enable_shared_from_this<Repeating> {
public:
    Repeating(WorkerQueue* queue, std::function<void()> fn) : fn_(std::move(fn)), queue_(queue) {}
    void cancel() override {
        // The queue calls back into nothing here; clearing queue_ afterwards makes a second cancel
        // do nothing.
        if (queue_) queue_->cancel(shared_from_this());
        queue_ = nullptr;
    }
    std::function<void()> fn_;
    std::mutex running;

private:
    // Not owned: the handle must be cancelled or destroyed before the queue goes away.
    WorkerQueue* queue_;
};

namespace {
// Keeps the Repeating alive while the caller holds the handle; destroying it cancels.
class RepeatingHandle : public Timer {
public:
    explicit RepeatingHandle(std::shared_ptr<Timer> job) : job_(std::move(job)) {}
    ~RepeatingHandle() override { cancel(); }
    void cancel() override {
        if (job_) job_->cancel();
        job_.reset();
    }

private:
    std::shared_ptr<Timer> job_;
};
}  // namespace

WorkerQueue::WorkerQueue(std::string name) {
    thread_ = std::thread([this, name = std::move(name)] { run(name); });
}

WorkerQueue::~WorkerQueue() {
    {
        // Setting the flag under the lock keeps the worker from missing the wake-up between its
        // test and its wait.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void WorkerQueue::post(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        work_.push(std::move(fn));
        ++posted_;
    }
    wake_.notify_one();
}

std::unique_ptr<Timer> WorkerQueue::every(Loop::Seconds interval, std::function<void()> fn) {
    auto job = std::make_shared<Repeating>(this, std::move(fn));
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
    {
        std::lock_guard lock(mutex_);
        // The first run comes one whole interval from now, not at once.
        jobs_.push_back(Job{job, step, Clock::now() + step});
    }
    wake_.notify_one();
    return std::make_unique<RepeatingHandle>(job);
}

void WorkerQueue::cancel(const std::shared_ptr<Repeating>& job) {
    {
        std::lock_guard lock(mutex_);
        std::erase_if(jobs_, [&](const Job& j) { return j.owner == job; });
    }
    // Wait for a run in progress, unless the job cancels itself from inside.
    if (!onQueue()) std::lock_guard wait(job->running);
}

void WorkerQueue::settle() {
    std::unique_lock lock(mutex_);
    // A snapshot: work posted during the wait is not waited for, and repeating runs do not count.
    const std::uint64_t target = posted_;
    idle_.wait(lock, [&] { return done_ >= target || quit_; });
}

void WorkerQueue::run(const std::string& name) {
    nameThisThread(name);
    std::unique_lock lock(mutex_);
    for (;;) {
        if (quit_) return;
        // Posted work goes first, so a steady stream of it delays repeating jobs.
        if (!work_.empty()) {
            auto fn = work_.pop();
            lock.unlock();
            fn();
            // Captured objects are destroyed before relocking, since their destructors may call
            // the queue, and before the work counts as done.
            fn = nullptr;
            lock.lock();
            ++done_;
            idle_.notify_all();
            continue;
        }
        auto next = std::min_element(jobs_.begin(), jobs_.end(),
                                     [](const Job& a, const Job& b) { return a.due < b.due; });
        if (next == jobs_.end()) {
            wake_.wait(lock);
            continue;
        }
        const auto now = Clock::now();
        if (next->due > now) {
            wake_.wait_until(lock, next->due);
            continue;
        }
        // Late ticks are not made up: the next one is a whole interval after this one.
        next->due = std::max(next->due + next->interval, now);
        std::shared_ptr<Repeating> job = next->owner;
        // Taken while mutex_ is still held, so a cancel() that gets mutex_ next is sure to wait
        // for this run.
        std::unique_lock running(job->running);
        lock.unlock();
        job->fn_();
        running.unlock();
        job.reset();
        lock.lock();
    }
}

}  // namespace tidewell
