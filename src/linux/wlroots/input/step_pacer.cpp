#include "linux/wlroots/input/step_pacer.h"

#include "linux/wlroots/input/main_loop_connection.h"

namespace tidewell::wlroots {

StepPacer::StepPacer(MainLoopConnection& connection, std::function<void()> drained)
    : connection_(connection), drained_(std::move(drained)) {}

StepPacer::~StepPacer() { *alive_ = false; }

void StepPacer::queue(Step step) {
    if (steps_.size() < 2 * maxQueued) steps_.push_back(std::move(step));
}

void StepPacer::start() {
    if (!waiting_ && !steps_.empty()) run();
}

void StepPacer::run() {
    for (std::size_t i = 0; i < batch && !steps_.empty(); ++i) {
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step();
    }
    if (steps_.empty()) {
        if (drained_) drained_();
        connection_.flush();
        return;
    }
    waiting_ = true;
    connection_.sync([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        waiting_ = false;
        run();
    });
}

}  // namespace tidewell::wlroots
