#pragma once
// An encode worker that runs each picture's job at once on the submitting thread (the capture
// queue), so tests on a FakeTaskQueue stay deterministic.
#include <memory>
#include <utility>
#include <vector>

#include "core/capture/encode_worker.h"

namespace tidewell::testing {

class InlineEncodeWorker : public EncodeWorker {
public:
    explicit InlineEncodeWorker(Job job) : job_(std::move(job)) {}
    void submit(std::shared_ptr<const Picture> picture, Loop::Seconds time) override { job_(picture, time); }

private:
    Job job_;
};

// An encode worker that keeps each job until the test runs it: an encoder that is still busy.
class HeldEncodeWorker : public EncodeWorker {
public:
    explicit HeldEncodeWorker(Job job) : job_(std::move(job)) {}
    void submit(std::shared_ptr<const Picture> picture, Loop::Seconds time) override {
        held_.push_back({std::move(picture), time});
    }
    std::size_t held() const { return held_.size(); }
    // Runs the oldest held job; false when none is held.
    bool finishOne() {
        if (held_.empty()) return false;
        auto item = std::move(held_.front());
        held_.erase(held_.begin());
        job_(item.first, item.second);
        return true;
    }

private:
    Job job_;
    std::vector<std::pair<std::shared_ptr<const Picture>, Loop::Seconds>> held_;
};

inline std::unique_ptr<EncodeWorker> inlineEncodeWorker(EncodeWorker::Job job) {
    return std::make_unique<InlineEncodeWorker>(std::move(job));
}

}  // namespace tidewell::testing
