#pragma once
// Like a real stream's: once stopped, no handler runs, on whatever thread.
#include <mutex>

namespace tidewell::testing {

struct LiveHandlers {
    std::mutex mutex;
    bool live = true;
    void end() {
        std::lock_guard lock(mutex);
        live = false;
    }
    template <typename F>
    void run(F&& f) {
        std::lock_guard lock(mutex);
        if (live) f();
    }
};

}  // namespace tidewell::testing
