#pragma once
// Where H.264 encoding runs: its own thread ("tidewell.encode"), so the capture queue reads
// the next screen while x264 works on the last one. Steady submitting allocates nothing.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/capture/growing_ring.h"
#include "core/platform/loop.h"
#include "core/platform/picture.h"

namespace tidewell {

class EncodeWorker {
public:
    using Job = std::function<void(const std::shared_ptr<const Picture>&, Loop::Seconds)>;
    virtual ~EncodeWorker() = default;
    // Runs the job for this picture after those submitted before. Any thread.
    virtual void submit(std::shared_ptr<const Picture> picture, Loop::Seconds time) = 0;
};

class ThreadEncodeWorker final : public EncodeWorker {
public:
    explicit ThreadEncodeWorker(Job job);
    ~ThreadEncodeWorker() override;  // drops waiting pictures, waits for the one in progress
    ThreadEncodeWorker(const ThreadEncodeWorker&) = delete;
    ThreadEncodeWorker& operator=(const ThreadEncodeWorker&) = delete;

    void submit(std::shared_ptr<const Picture> picture, Loop::Seconds time) override;

private:
    struct Item {
        std::shared_ptr<const Picture> picture;
        Loop::Seconds time = 0;
    };
    void run();

    Job job_;
    std::mutex mutex_;
    std::condition_variable wake_;
    GrowingRing<Item> waiting_{4};
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace tidewell
