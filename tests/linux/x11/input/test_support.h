#pragma once
// Small helpers of the X11 tests: showing a window and handing it the keyboard focus, the
// environment for a child process, polling for a state and text no layout has keys for.
#include <xcb/xcb.h>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tidewell::testing {

// Polls `check` until it holds, within a generous limit (a failing test, not a timing rule).
template <typename Check>
bool eventually(Check check) {
    for (int i = 0; i < 500; ++i) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return check();
}

// `count` consecutive CJK ideographs from U+4E00 as UTF-8: characters no layout has a key for.
std::string ideographs(char32_t count);
// The same characters as scalars.
std::u32string ideographScalars(char32_t count);

// Maps `window` (selected for Expose), waits until it is shown and gives it the keyboard focus.
void showAndFocus(xcb_connection_t* c, xcb_window_t window);

// This process's environment with `overrides` ("NAME=value") replacing or adding variables.
class ChildEnvironment {
public:
    explicit ChildEnvironment(const std::vector<std::string>& overrides);
    char** get() { return pointers_.data(); }

private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

// Openbox managing `display` for the life of this object; ready() once it manages windows (it
// runs its start-up command then). On the way out it takes off the root the properties openbox
// left there: later tests on a shared server would take them for a window manager still running.
class WindowManager {
public:
    explicit WindowManager(const std::string& display);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool ready() const { return !ready_.empty() && std::filesystem::exists(ready_); }

private:
    std::string display_;
    std::vector<xcb_atom_t> rootProperties_;  // before openbox started
    pid_t pid_ = 0;
    std::filesystem::path ready_;
};

}  // namespace tidewell::testing
