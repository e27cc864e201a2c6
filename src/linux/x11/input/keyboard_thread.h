#pragma once
// Keyboard work off the main thread. Typing a long text takes a while, because a lent key code
// may only get a new symbol once clients have read the press that used it, and the main loop
// must keep answering meanwhile. The thread has an X connection of its own and runs its jobs in
// the order they were posted; lent codes go back one second after the last job. Stopping drops
// what is still queued and cuts a running text short.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "linux/x11/connection.h"
#include "linux/x11/input/x_keyboard.h"

namespace tidewell::x11 {

class KeyboardThread {
public:
    // What a job works with, on the thread.
    struct Session {
        XConnection& x;
        XKeyboard& keyboard;
        // True once the thread is being stopped; long jobs check it between keys.
        std::function<bool()> stopping;
    };
    using Job = std::function<void(Session&)>;

    // None when the display cannot be opened a second time.
    static std::unique_ptr<KeyboardThread> start(const std::string& display);
    ~KeyboardThread();
    KeyboardThread(const KeyboardThread&) = delete;
    KeyboardThread& operator=(const KeyboardThread&) = delete;

    // Safe from any thread. False, and the job dropped, when maxQueued jobs are already
    // waiting: a device flooding input while text is typed must not grow the host unbounded.
    bool post(Job job);
    // Whether a job is queued or running: later input must then queue behind it to keep order.
    bool busy();

    static constexpr auto restoreDelay = std::chrono::seconds(1);
    static constexpr std::size_t maxQueued = 16 * 1024;

private:
    explicit KeyboardThread(std::shared_ptr<XConnection> x);
    void run();
    bool waitUntil(XKeyboard::Clock::time_point until);

    std::shared_ptr<XConnection> x_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool running_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace tidewell::x11
