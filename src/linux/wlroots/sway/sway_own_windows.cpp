#include "linux/wlroots/sway/sway_own_windows.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tidewell::wlroots {

std::unique_ptr<SwayOwnWindows> SwayOwnWindows::follow(SwayIpc ipc, pid_t pid) {
    // Subscribed before the first read, so that no change falls between the two. Output events
    // are newer than sway 1.7, which refuses the whole list when one name is unknown.
    auto events = SwaySubscription::open(ipc, R"(["window","workspace","output"])");
    if (!events) events = SwaySubscription::open(ipc, R"(["window","workspace"])");
    if (!events) return nullptr;
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0) return nullptr;
    return std::unique_ptr<SwayOwnWindows>(new SwayOwnWindows(std::move(ipc), pid, std::move(events), wake));
}

SwayOwnWindows::SwayOwnWindows(SwayIpc ipc, pid_t pid, std::unique_ptr<SwaySubscription> events, int wake[2])
    : ipc_(std::move(ipc)), pid_(pid), events_(std::move(events)), wakeRead_(wake[0]), wakeWrite_(wake[1]) {
    reread();
    thread_ = std::thread([this] { run(); });
}

SwayOwnWindows::~SwayOwnWindows() {
    const char stop = 0;
    while (write(wakeWrite_, &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    close(wakeRead_);
    close(wakeWrite_);
}

void SwayOwnWindows::reread() {
    std::uint64_t read = 0;
    {
        const std::lock_guard lock(mutex_);
        read = ++reads_;
    }
    auto tree = ipc_.request(SwayIpc::getTree);
    if (!tree) return;  // sway did not answer in time: the last layout stands
    auto shown = shownWindows(tree->object());
    const std::lock_guard lock(mutex_);
    if (read < shownRead_) return;
    shownRead_ = read;
    shown_ = std::move(shown);
}

void SwayOwnWindows::run() {
    pollfd fds[2] = {{events_->fd(), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        // Take in every event that has come, then read the layout once for all of them.
        do {
            if (!events_->skipEvent()) return;  // sway is gone; so is its desktop
        } while (poll(fds, 1, 0) > 0 && (fds[0].revents & POLLIN));
        reread();
    }
}

bool SwayOwnWindows::ownTopmostAt(Point location) const {
    for (auto window = shown_.rbegin(); window != shown_.rend(); ++window)
        if (contains(window->rect, location) || contains(window->titleBar, location)) return window->pid == pid_;
    return false;
}

bool SwayOwnWindows::ownWindowAt(Point location) {
    reread();
    const std::lock_guard lock(mutex_);
    return ownTopmostAt(location);
}

bool SwayOwnWindows::ownWindowFocused() {
    reread();
    const std::optional<Point> pointer = pointer_ ? pointer_() : std::nullopt;
    const std::lock_guard lock(mutex_);
    if (pointer && ownTopmostAt(*pointer)) return true;
    for (const auto& window : shown_)
        if (window.focused) return window.pid == pid_;
    return false;
}

std::vector<Rect> SwayOwnWindows::areas() const {
    std::vector<Rect> areas;
    const std::lock_guard lock(mutex_);
    for (const auto& window : shown_) {
        if (window.pid != pid_) continue;
        areas.push_back(window.rect);
        if (!isEmpty(window.titleBar)) areas.push_back(window.titleBar);
    }
    return areas;
}

}  // namespace tidewell::wlroots
