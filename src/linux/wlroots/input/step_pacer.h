#pragma once
// Input steps sent in posting order, a batch at a time: after each batch the next waits until
// the compositor has handled it, so a long text never overfills the socket and a click never
// overtakes typed text. Any compositor connection dispatched from the main loop can use it.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

namespace tidewell::wlroots {

class MainLoopConnection;

class StepPacer {
public:
    using Step = std::function<void()>;
    // `drained` runs after the last queued step, before the requests are flushed.
    StepPacer(MainLoopConnection& connection, std::function<void()> drained = {});
    ~StepPacer();
    StepPacer(const StepPacer&) = delete;
    StepPacer& operator=(const StepPacer&) = delete;

    // Steps that may wait: a text that would queue more is dropped, so a device that sends
    // faster than the desktop takes input cannot grow the host. Other input has room beyond,
    // so that releases still get through.
    static constexpr std::size_t maxQueued = 32 * 1024;
    // Steps sent before waiting for the compositor.
    static constexpr std::size_t batch = 48;

    std::size_t queued() const { return steps_.size(); }
    void queue(Step step);
    // Sends a batch unless one is still waiting for the compositor.
    void start();
    // Whether queued input has yet to go out.
    bool busy() const { return !steps_.empty() || waiting_; }

private:
    void run();

    MainLoopConnection& connection_;
    std::function<void()> drained_;
    std::deque<Step> steps_;
    bool waiting_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tidewell::wlroots
