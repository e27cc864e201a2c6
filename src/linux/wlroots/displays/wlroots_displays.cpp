/*
 * Keeps a copy of the display list that other threads read under a mutex while a watcher thread
 * dispatches the connection. Changes run from the registry's callback through publish() into that
 * copy.
 */
#include "linux/wlroots/displays/wlroots_displays.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "core/platform/screen_stream.h"
#include "linux/wlroots/displays/display_list.h"
#include "linux/wlroots/displays/output_registry.h"
#include "linux/wlroots/displays/wayland_connection.h"

namespace tidewell::wlroots {

WlrootsDisplays::WlrootsDisplays(const std::string& waylandDisplay)
    : connection_(WaylandConnection::open(waylandDisplay)) {
    if (!connection_) throw ScreenError(compositorLostText);
    registry_ = std::make_unique<OutputRegistry>(*connection_);
    screencopy_ = registry_->offers("zwlr_screencopy_manager_v1");
    registry_->onChange([this] { publish(); });
    // The first descriptions arrived before the callback was set, so they are published by hand.
    publish();
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) throw ScreenError(compositorLostText);
    // From here on only the watcher uses the connection and the registry, until the destructor has
    // joined it.
    watcher_ = std::thread([this] { watch(); });
}

WlrootsDisplays::~WlrootsDisplays() {
    const std::uint64_t one = 1;
    while (write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    watcher_.join();
    close(wake_);
}

void WlrootsDisplays::watch() {
    for (;;) {
        if (!connection_->wait(-1, wake_)) {
            std::lock_guard lock(mutex_);
            lost_ = true;
            displays_.clear();
            return;
        }
        std::uint64_t count = 0;
        // The eventfd does not block: after mere Wayland traffic the read fails and the loop goes
        // on. A full 8-byte read means the destructor has written to it.
        if (read(wake_, &count, sizeof count) == sizeof count) return;
    }
}

void WlrootsDisplays::publish() {
    // Built before locking, so readers wait only for the move.
    std::vector<DisplayInfo> displays = displaysOf(registry_->outputs());
    std::lock_guard lock(mutex_);
    displays_ = std::move(displays);
}

std::vector<DisplayInfo> WlrootsDisplays::list() {
    std::lock_guard lock(mutex_);
    if (lost_) throw ScreenError(compositorLostText);
    return displays_;
}

// Does not throw after a loss, unlike list(): the list is empty by then and the result is 0.
std::uint32_t WlrootsDisplays::mainDisplay() {
    std::lock_guard lock(mutex_);
    return mainDisplayOf(displays_);
}

bool WlrootsDisplays::screenAccess() {
    std::lock_guard lock(mutex_);
    return screencopy_ && !lost_;
}

}  // namespace tidewell::wlroots
