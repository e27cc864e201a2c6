/*
 * Runs keyboard jobs one at a time, in posting order, on a thread with its own X connection.
 * mutex_ guards the queue, stop_ and running_, and changed_ wakes the thread for a job or for
 * stopping. Key codes still lent after a job are given back later, once the queue is idle.
 */
#include "linux/x11/input/keyboard_thread.h"

namespace tidewell::x11 {

std::unique_ptr<KeyboardThread> KeyboardThread::start(const std::string& display) {
    auto x = XConnection::open(display.empty() ? nullptr : display.c_str());
    if (!x) return nullptr;
    return std::unique_ptr<KeyboardThread>(new KeyboardThread(std::move(x)));
}

KeyboardThread::KeyboardThread(std::shared_ptr<XConnection> x) : x_(std::move(x)) {
    thread_ = std::thread([this] { run(); });
}

KeyboardThread::~KeyboardThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // Waiting jobs are dropped, but join() still waits for the running one, which can learn of
        // the stop through its session or a cut-short wait.
        jobs_.clear();
    }
    changed_.notify_all();
    thread_.join();
}

bool KeyboardThread::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stop_ || jobs_.size() >= maxQueued) return false;
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
    return true;
}

bool KeyboardThread::busy() {
    std::lock_guard lock(mutex_);
    // A running job has already left the queue, so running_ has to be tested as well.
    return running_ || !jobs_.empty();
}

bool KeyboardThread::waitUntil(XKeyboard::Clock::time_point until) {
    std::unique_lock lock(mutex_);
    // True when the time was reached, false when stopping cut the wait short; a newly posted job
    // does not end it.
    return !changed_.wait_until(lock, until, [&] { return stop_; });
}

void KeyboardThread::run() {
    XKeyboard keyboard(x_, [this](XKeyboard::Clock::time_point until) { return waitUntil(until); });
    Session session{*x_, keyboard, [this] {
                        std::lock_guard lock(mutex_);
                        return stop_;
                    }};
    bool restoreDue = false;  // lent codes wait to be given back at restoreAt
    XKeyboard::Clock::time_point restoreAt{};
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (jobs_.empty()) {
            if (restoreDue) {
                // Work arriving before restoreAt skips the restore and keeps restoreDue set, so
                // the codes stay lent for the next job.
                if (changed_.wait_until(lock, restoreAt, [&] { return stop_ || !jobs_.empty(); })) continue;
                restoreDue = false;
                lock.unlock();
                keyboard.restore();
                lock.lock();
            } else {
                changed_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            }
            continue;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        // The session's stop check and waitUntil both lock mutex_, so holding it during the job
        // would deadlock.
        lock.unlock();
        keyboard.sync();
        job(session);
        xcb_flush(x_->get());
        const bool lending = keyboard.lending();
        lock.lock();
        running_ = false;
        // Each job that ends with codes lent pushes the restore back by restoreDelay.
        if (lending) {
            restoreDue = true;
            restoreAt = XKeyboard::Clock::now() + restoreDelay;
        }
    }
    // The keyboard gives its lent codes back as it goes.
}

}  // namespace tidewell::x11
