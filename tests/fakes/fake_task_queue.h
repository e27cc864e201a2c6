#pragma once
// A TaskQueue that runs only when the test says so, on the test's thread: runPending() runs the
// posted work, tick() runs every repeating job once.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/platform/task_queue.h"

namespace tidewell::testing {

class FakeTaskQueue : public TaskQueue {
public:
    void post(std::function<void()> fn) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(fn));
    }

    std::unique_ptr<Timer> every(Loop::Seconds interval, std::function<void()> fn) override {
        intervals_.push_back(interval);
        const std::size_t id = nextId_++;
        jobs_[id] = std::move(fn);
        return std::make_unique<Handle>(alive_, this, id);
    }

    // Runs posted work (and what it posts) until none is left; returns how many ran.
    std::size_t runPending() {
        std::size_t ran = 0;
        for (;;) {
            std::vector<std::function<void()>> batch;
            {
                std::lock_guard lock(mutex_);
                batch.swap(posted_);
            }
            if (batch.empty()) return ran;
            for (auto& fn : batch) fn();
            ran += batch.size();
        }
    }

    void tick() {
        auto jobs = jobs_;
        for (auto& [id, fn] : jobs) {
            if (jobs_.count(id)) fn();
        }
    }

    // Posted work not run yet; any thread.
    std::size_t pending() const {
        std::lock_guard lock(mutex_);
        return posted_.size();
    }
    std::size_t repeatingJobs() const { return jobs_.size(); }
    const std::vector<Loop::Seconds>& intervals() const { return intervals_; }

private:
    class Handle : public Timer {
    public:
        Handle(std::weak_ptr<bool> alive, FakeTaskQueue* queue, std::size_t id)
            : alive_(std::move(alive)), queue_(queue), id_(id) {}
        ~Handle() override { cancel(); }
        void cancel() override {
            if (alive_.lock()) queue_->jobs_.erase(id_);
        }

    private:
        std::weak_ptr<bool> alive_;
        FakeTaskQueue* queue_;
        std::size_t id_;
    };

    mutable std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
    std::map<std::size_t, std::function<void()>> jobs_;
    std::vector<Loop::Seconds> intervals_;
    std::size_t nextId_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tidewell::testing
