#pragma once
// An encode worker that runs each picture's job at once on the submitting thread (the capture
// queue), so tests on a FakeTaskQueue stay deterministic.
#include <memory>

#include "capture/encode_worker.h"

namespace tidewell::testing {

class InlineEncodeWorker : public EncodeWorker {
public:
    explicit InlineEncodeWorker(Job job) : job_(std::move(job)) {}
    void submit(std::shared_ptr<const Picture> picture, Loop::Seconds time) override { job_(picture, time); }

private:
    Job job_;
};

inline std::unique_ptr<EncodeWorker> inlineEncodeWorker(EncodeWorker::Job job) {
    return std::make_unique<InlineEncodeWorker>(std::move(job));
}

}  // namespace tidewell::testing
