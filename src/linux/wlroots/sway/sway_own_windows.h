#pragma once
// Where the host's own windows are on a sway desktop: the windows of the host's process (the
// desktop app runs the host in-process), read from sway's tree once at start and again after
// every window, workspace or output event, on a thread of its own; the screen streams take the
// newest layout from it. A press or key stroke is measured against the tree read just then (one
// short request): the events of a focus or window change that the same input just caused may
// still be on their way, and a stale answer would let a press through to the host's window.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

    // Where the device's pointer was last sent (layout coordinates), asked on the main thread.
    void followPointer(std::function<std::optional<Point>()> pointer) { pointer_ = std::move(pointer); }

    // The topmost window at `location` (layout coordinates) is one of the host's. Both ask sway
    // for its tree first; without an answer the last one known holds.
    bool ownWindowAt(Point location) override;
    // The host's window has the focus, or is under the pointer: sway's focus follows the pointer,
    // and a motion sent just before may not have reached sway yet.
    bool ownWindowFocused() override;
    // What the host's windows cover, title bars and borders included, in layout coordinates.
    std::vector<Rect> areas() const;

private:
    SwayOwnWindows(SwayIpc ipc, pid_t pid, std::unique_ptr<SwaySubscription> events, int wake[2]);
    void reread();
    void run();
    bool ownTopmostAt(Point location) const;  // with mutex_ held

    SwayIpc ipc_;
    const std::int64_t pid_;
    std::function<std::optional<Point>()> pointer_;
    std::unique_ptr<SwaySubscription> events_;
    int wakeRead_, wakeWrite_;  // a pipe that ends the thread
    mutable std::mutex mutex_;
    std::vector<SwayShownWindow> shown_;  // bottom to top
    // Reads are numbered as they start; an older one that ends later is not taken.
    std::uint64_t reads_ = 0;
    std::uint64_t shownRead_ = 0;
    std::thread thread_;  // last: started once everything else is there
};

}  // namespace tidewell::wlroots
