#pragma once
// A headless sway (wlroots) of a test's or benchmark's own, with one output HEADLESS-1 of the
// given size, for what the shared sway test desktop must not see: a compositor that goes away,
// or a benchmark's load. Run as nobody under root (sway refuses root), in a folder of its own.
#include <sys/types.h>

#include <memory>
#include <string>

namespace tidewell::testing {

class PrivateSway {
public:
    PrivateSway(int width, int height);  // throws std::runtime_error when sway does not start
    ~PrivateSway();
    PrivateSway(const PrivateSway&) = delete;
    PrivateSway& operator=(const PrivateSway&) = delete;

    // The Wayland socket's full path.
    const std::string& socket() const { return socket_; }
    // Its IPC socket, for swaymsg -s.
    const std::string& ipcSocket() const { return ipc_; }
    pid_t compositor() const { return sway_; }
    // Ends the compositor now (and waits for it).
    void stop();

private:
    pid_t sway_ = -1;
    std::string folder_;
    std::string socket_;
    std::string ipc_;
};

// A private sway for a test, or null with `why` when it cannot start here (the test skips).
std::unique_ptr<PrivateSway> startPrivateSway(int width, int height, std::string& why);

}  // namespace tidewell::testing
