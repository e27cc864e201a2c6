/*
 * Keeps posted functions in a locked queue and runs them, together with timer callbacks, on one
 * thread that runs the default GLib context. post() adds an idle source when none is pending, and
 * drain() empties the queue on the loop's thread before it lets that source go. Timers are timeout
 * sources on the same context, so they need no queue of their own. The destructor posts the quit
 * behind the work already queued, so that work runs before the join.
 */
#include "glib_loop.h"

#include <glib.h>

#include <chrono>
#include <deque>
#include <mutex>

#include "fakes/thread_loop.h"

namespace tidewell::bench {

struct GLibThreadLoop::State {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::mutex mutex;
    std::deque<std::function<void()>> work;
    // True from the post that adds an idle source until drain() finds the queue empty; guarded by
    // mutex, like work.
    bool woken = false;

    // Runs what was posted, in order; one idle source at a time wakes the context for it.
    static gboolean drain(gpointer data) {
        auto* state = static_cast<State*>(data);
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard lock(state->mutex);
                if (state->work.empty()) {
                    // Cleared under the lock that saw the queue empty, so a later post() sees
                    // false and adds a new source instead of leaving its work stranded.
                    state->woken = false;
                    return G_SOURCE_REMOVE;
                }
                fn = std::move(state->work.front());
                state->work.pop_front();
            }
            // Called with the lock released, so fn may call post() itself; woken is still true
            // then, and this loop picks the new work up.
            fn();
        }
    }
};

namespace {

class SourceTimer final : public Timer {
public:
    // Seconds become whole milliseconds, cut off rather than rounded: 0.0167 gives 16. A negative
    // delay counts as 0.
    SourceTimer(double delay, bool repeat, std::function<void()> fn)
        : fn_(std::move(fn)), repeat_(repeat),
          source_(g_timeout_source_new(static_cast<guint>(delay > 0 ? delay * 1000 : 0))) {
        g_source_set_callback(source_, &SourceTimer::fire, this, nullptr);
        g_source_attach(source_, nullptr);
    }
    ~SourceTimer() override {
        cancel();
        // Drops the reference held since creation, which keeps source_ valid for cancel() even
        // after a one-shot timer has fired and left the context.
        g_source_unref(source_);
    }
    void cancel() override {
        if (!g_source_is_destroyed(source_)) g_source_destroy(source_);
    }

private:
    static gboolean fire(gpointer data) {
        auto* self = static_cast<SourceTimer*>(data);
        const bool repeat = self->repeat_;
        self->fn_();  // may destroy the timer: nothing of it is touched afterwards
        return repeat ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }
    std::function<void()> fn_;
    bool repeat_;
    GSource* source_;
};

}  // namespace

GLibThreadLoop::GLibThreadLoop() : state_(std::make_shared<State>()) {
    thread_ = std::thread([state = state_] {
        GMainContext* context = g_main_context_default();
        g_main_context_acquire(context);
        g_main_loop_run(state->loop);
        g_main_context_release(context);
    });
}

GLibThreadLoop::~GLibThreadLoop() {
    post([state = state_] { g_main_loop_quit(state->loop); });
    thread_.join();
    // Waits for the join, because the thread uses the loop until g_main_loop_run returns.
    g_main_loop_unref(state_->loop);
}

void GLibThreadLoop::post(std::function<void()> fn) {
    bool wake = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->work.push_back(std::move(fn));
        wake = !state_->woken;
        state_->woken = true;
    }
    if (wake) g_idle_add(&State::drain, state_.get());
}

std::unique_ptr<Timer> GLibThreadLoop::timer(Seconds delay, bool repeat, std::function<void()> fn) {
    return std::make_unique<SourceTimer>(delay, repeat, std::move(fn));
}

std::unique_ptr<Timer> GLibThreadLoop::after(Seconds delay, std::function<void()> fn) {
    return timer(delay, false, std::move(fn));
}

std::unique_ptr<Timer> GLibThreadLoop::every(Seconds interval, std::function<void()> fn) {
    return timer(interval, true, std::move(fn));
}

// Wall-clock seconds since the epoch, which can jump when the system time is set; uptime() is the
// one for measuring intervals.
Loop::Seconds GLibThreadLoop::now() const {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Loop::Seconds GLibThreadLoop::uptime() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void GLibThreadLoop::run(const std::function<void()>& fn) { testing::runAndWait(*this, fn); }

}  // namespace tidewell::bench
