#include "linux/x11/input/window_move_watch.h"

#include <QSocketNotifier>

#include <cstdlib>

namespace tidewell::x11 {

WindowMoveWatch::WindowMoveWatch(const std::string& display, const std::vector<xcb_window_t>& windows,
                                 std::chrono::milliseconds deadline, std::function<void()> changed,
                                 std::function<void()> expired)
    : changed_(std::move(changed)), expired_(std::move(expired)) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        stop();
        if (expired_) expired_();
    });

    // A connection of its own: the shared one is read by nobody, and its events would pile up.
    events_ = XConnection::open(display.empty() ? nullptr : display.c_str());
    if (events_) watch(windows);
    deadline_.start(deadline);
}

void WindowMoveWatch::watch(const std::vector<xcb_window_t>& windows) {
    xcb_connection_t* c = events_->get();
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (xcb_window_t watched : windows) {
        if (watched == XCB_WINDOW_NONE) continue;
        // Checked, so the selection is in force before the caller asks for the move; a window
        // gone meanwhile only leaves an error to drop.
        if (auto* error = xcb_request_check(c, xcb_change_window_attributes_checked(c, watched, XCB_CW_EVENT_MASK, &mask)))
            std::free(error);
    }
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readable(); });
}

WindowMoveWatch::~WindowMoveWatch() { delete notifier_; }

void WindowMoveWatch::stop() {
    deadline_.stop();
    if (notifier_) notifier_->setEnabled(false);
}

void WindowMoveWatch::readable() {
    bool any = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(events_->get())) {
        any = true;
        std::free(event);
    }
    // A broken connection keeps its socket readable for ever; the deadline still ends the wait.
    if (events_->broken()) notifier_->setEnabled(false);
    if (any && changed_) changed_();
}

}  // namespace tidewell::x11
