#pragma once
// Where the host's own windows are on a sway desktop: the windows of the host's process (the
// desktop app runs the host in-process), read from sway's tree once at start and again after
// every window, workspace or output event, on a thread of its own so the main loop never waits
// for sway. The presses gate and the screen streams read the newest layout from any thread.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/input/own_window_gate.h"
#include "linux/wlroots/sway/sway_ipc.h"
#include "linux/wlroots/sway/sway_tree.h"

namespace tidewell::wlroots {

class SwayOwnWindows final : public OwnWindowTargets {
public:
    // None when sway does not take the subscription. `pid`: the process whose windows are the
    // host's (this one in the host).
    static std::unique_ptr<SwayOwnWindows> follow(SwayIpc ipc, pid_t pid);
    ~SwayOwnWindows() override;
    SwayOwnWindows(const SwayOwnWindows&) = delete;
    SwayOwnWindows& operator=(const SwayOwnWindows&) = delete;

    // The topmost window at `location` (layout coordinates) is one of the host's.
    bool ownWindowAt(Point location) override;
    bool ownWindowFocused() override;
    // What the host's windows cover, title bars and borders included, in layout coordinates.
    std::vector<Rect> areas() const;

private:
    SwayOwnWindows(SwayIpc ipc, pid_t pid, std::unique_ptr<SwaySubscription> events, int wake[2]);
    void reread();
    void run();

    SwayIpc ipc_;
    const std::int64_t pid_;
    std::unique_ptr<SwaySubscription> events_;
    int wakeRead_, wakeWrite_;  // a pipe that ends the thread
    mutable std::mutex mutex_;
    std::vector<SwayShownWindow> shown_;  // bottom to top
    std::thread thread_;  // last: started once everything else is there
};

}  // namespace tidewell::wlroots
