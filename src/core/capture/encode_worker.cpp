/*
 * Runs the job on one thread, picture by picture in the order submitted. The mutex guards the
 * waiting pictures and the quit flag, and the condition variable wakes the thread for either.
 */
#include "core/capture/encode_worker.h"

#if defined(__linux__)
#include <pthread.h>
#endif

namespace tidewell {

ThreadEncodeWorker::ThreadEncodeWorker(Job job) : job_(std::move(job)) {
    thread_ = std::thread([this] { run(); });
}

ThreadEncodeWorker::~ThreadEncodeWorker() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so run() can't miss the wake-up between testing the flag and going
        // to sleep.
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ThreadEncodeWorker::submit(std::shared_ptr<const Picture> picture, Loop::Seconds time) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push(Item{std::move(picture), time});
    }
    wake_.notify_one();
}

void ThreadEncodeWorker::run() {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "tidewell.encode");
#endif
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || !waiting_.empty(); });
        if (quit_) return;
        Item item = waiting_.pop();
        // The job runs unlocked, so submit() needn't wait for an encoding to finish.
        lock.unlock();
        job_(item.picture, item.time);
        item.picture.reset();  // back to the stream's pool before waiting again
        lock.lock();
    }
}

}  // namespace tidewell
