/*
 * Wraps a libwayland connection and adds a wait that a second descriptor can interrupt. pump() is
 * the same wait with a zero timeout.
 */
#include "linux/wlroots/displays/wayland_connection.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>

namespace tidewell::wlroots {

std::unique_ptr<WaylandConnection> WaylandConnection::open(const std::string& name) {
    wl_display* display = wl_display_connect(name.empty() ? nullptr : name.c_str());
    if (!display) return nullptr;
    return std::unique_ptr<WaylandConnection>(new WaylandConnection(display));
}

WaylandConnection::~WaylandConnection() { wl_display_disconnect(display_); }

int WaylandConnection::fd() const { return wl_display_get_fd(display_); }

bool WaylandConnection::roundtrip() { return wl_display_roundtrip(display_) >= 0; }

bool WaylandConnection::broken() const { return wl_display_get_error(display_) != 0; }

bool WaylandConnection::pump() { return wait(0); }

bool WaylandConnection::wait(int timeoutMs, int wakeFd) {
    // The read protocol of libwayland: nothing queued may stay undispatched while we wait.
    while (wl_display_prepare_read(display_) != 0)
        if (wl_display_dispatch_pending(display_) < 0) return false;
    // EAGAIN only means the socket is full: the rest stays queued for a later flush. After any
    // other error the prepared read must be cancelled, since each successful prepare needs a read
    // or a cancel.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        return false;
    }
    pollfd fds[2] = {{fd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = poll(fds, wakeFd < 0 ? 1 : 2, timeoutMs);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(display_) < 0) return false;
    } else {
        // Reached on a timeout, an interrupted poll or a wake through wakeFd alone. None of these
        // is a failure, so true does not tell the caller which one happened.
        wl_display_cancel_read(display_);
    }
    return wl_display_dispatch_pending(display_) >= 0;
}

}  // namespace tidewell::wlroots
