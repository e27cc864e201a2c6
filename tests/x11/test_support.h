#pragma once
// Small helpers of the X11 tests: showing a window and handing it the keyboard focus, and the
// environment for a child process.
#include <xcb/xcb.h>

#include <string>
#include <vector>

namespace tidewell::testing {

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

}  // namespace tidewell::testing
