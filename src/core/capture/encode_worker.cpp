#include "capture/encode_worker.h"

#if defined(__linux__)
#include <pthread.h>
#endif

namespace tidewell {

ThreadEncodeWorker::ThreadEncodeWorker(Job job) : job_(std::move(job)), ring_(4) {
    thread_ = std::thread([this] { run(); });
}

ThreadEncodeWorker::~ThreadEncodeWorker() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ThreadEncodeWorker::submit(std::shared_ptr<const Picture> picture, Loop::Seconds time) {
    {
        std::lock_guard lock(mutex_);
        if (count_ == ring_.size()) {
            std::vector<Item> bigger(ring_.size() * 2);
            for (std::size_t i = 0; i < count_; ++i) bigger[i] = std::move(ring_[(head_ + i) % ring_.size()]);
            ring_.swap(bigger);
            head_ = 0;
        }
        ring_[(head_ + count_) % ring_.size()] = Item{std::move(picture), time};
        ++count_;
    }
    wake_.notify_one();
}

void ThreadEncodeWorker::run() {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "tidewell.encode");
#endif
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || count_ > 0; });
        if (quit_) return;
        Item item = std::move(ring_[head_]);
        head_ = (head_ + 1) % ring_.size();
        --count_;
        lock.unlock();
        job_(item.picture, item.time);
        item.picture.reset();  // back to the stream's pool before waiting again
        lock.lock();
    }
}

}  // namespace tidewell
