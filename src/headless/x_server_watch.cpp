#include "headless/x_server_watch.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

namespace tidewell {
namespace {

// The watch the exit hook asks; set on the main thread only, where Qt's exit(1) runs too.
XServerWatch* exitWatch = nullptr;

}  // namespace

XServerWatch::XServerWatch(std::function<void()> gone) : gone_(std::move(gone)) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) return;
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readable(); });
    static const bool hooked = std::atexit(&XServerWatch::atExit) == 0;
    if (hooked) exitWatch = this;
}

XServerWatch::~XServerWatch() {
    if (exitWatch == this) exitWatch = nullptr;
    notifier_.reset();
    if (connection_) xcb_disconnect(connection_);
}

void XServerWatch::atExit() {
    XServerWatch* watch = std::exchange(exitWatch, nullptr);
    if (!watch || !watch->gone_) return;
    // A round trip tells a server that is gone from an exit for another reason.
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(watch->connection_, xcb_get_input_focus(watch->connection_), nullptr);
    std::free(reply);
    if (!xcb_connection_has_error(watch->connection_)) return;
    if (auto gone = std::exchange(watch->gone_, nullptr)) gone();
}

void XServerWatch::readable() {
    // Nothing was asked for, so only the odd event (keymap, mapping) arrives before the end.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
    if (!xcb_connection_has_error(connection_)) return;
    notifier_->setEnabled(false);
    if (auto gone = std::exchange(gone_, nullptr)) gone();
}

}  // namespace tidewell
