#pragma once
// One client connection to the compositor, used by one thread only: each part of the backend that
// needs the compositor opens its own.
#include <memory>
#include <string>

struct wl_display;

namespace tidewell::wlroots {

// Said when the compositor cannot be reached or dropped the host's connection.
inline constexpr const char* compositorLostText = "The connection to the Wayland compositor was lost.";

class WaylandConnection {
public:
    // None when the compositor does not answer. `name` empty: $WAYLAND_DISPLAY; a name inside
    // XDG_RUNTIME_DIR or a full socket path.
    static std::unique_ptr<WaylandConnection> open(const std::string& name);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* get() const { return display_; }
    int fd() const;
    // Waits until the compositor has handled everything sent so far (events dispatched on the way).
    bool roundtrip();
    // Sends what is queued, reads what has arrived without waiting and dispatches it.
    bool pump();
    // As pump(), but waits up to `timeoutMs` for something to arrive (or for `wakeFd` to become
    // readable, when it is not -1). False when the connection broke.
    bool wait(int timeoutMs, int wakeFd = -1);
    bool broken() const;

private:
    explicit WaylandConnection(wl_display* display) : display_(display) {}
    wl_display* display_;
};

}  // namespace tidewell::wlroots
