#pragma once
// A private X desktop for a machine without one: Xvfb on a display it picks, with a random access
// cookie, and openbox so windows behave. Both end when this object goes (or when the host dies).
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "headless/child_process.h"

namespace tidewell {

class VirtualDisplay {
public:
    // Thrown when the user asked to stop while the server was starting; nothing is left then.
    struct Stopped : std::exception {};

    // Starts the server on a free display and the window manager on it; on success DISPLAY and
    // XAUTHORITY of this process point at it. Throws std::runtime_error with a text for the user.
    // `stopPending` (a descriptor, or -1) turns readable when the user asks to stop: the wait for
    // the server ends then, with Stopped.
    explicit VirtualDisplay(int stopPending = -1);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& display() const { return display_; }
    bool windowManager() const { return windowManager_; }

private:
    std::filesystem::path folder_;  // private (0700): the cookie file
    std::string display_;
    ChildProcess server_;
    ChildProcess manager_;
    bool windowManager_ = false;
};

}  // namespace tidewell
