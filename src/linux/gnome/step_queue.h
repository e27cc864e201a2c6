#pragma once
// Work that must happen in order although some of it waits (for the session to start, for a
// stream to be recorded, for a paste to be taken): each step calls its `next` when it is done,
// and the following step starts then. Main thread only.
#include <deque>
#include <functional>
#include <memory>

namespace tidewell::gnome {

class StepQueue {
public:
    using Next = std::function<void()>;
    using Step = std::function<void(Next next)>;

    ~StepQueue() { *alive_ = false; }

    void push(Step step) {
        steps_.push_back(std::move(step));
        if (!running_) runNext();
    }
    bool busy() const { return running_; }

private:
    void runNext() {
        // Steps that finish at once are run in a loop rather than by recursion.
        while (!steps_.empty()) {
            running_ = true;
            Step step = std::move(steps_.front());
            steps_.pop_front();
            auto state = std::make_shared<StepState>();
            std::weak_ptr<bool> alive = alive_;
            step([this, state, alive] {
                // A step's `next` counts once, and not at all once the queue is gone.
                if (state->called || !alive.lock()) return;
                state->called = true;
                if (!state->inside) runNext();
            });
            state->inside = false;
            if (!state->called) return;
        }
        running_ = false;
    }

    struct StepState {
        bool called = false;
        bool inside = true;
    };

    std::deque<Step> steps_;
    bool running_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tidewell::gnome
