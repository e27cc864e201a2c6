#include "headless/x_server_watch.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

namespace tidewell {

XServerWatch::XServerWatch(std::function<void()> gone) : gone_(std::move(gone)) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) return;
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readable(); });
}

XServerWatch::~XServerWatch() {
    notifier_.reset();
    if (connection_) xcb_disconnect(connection_);
}

void XServerWatch::readable() {
    // Nothing was asked for, so only the odd event (keymap, mapping) arrives before the end.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
    if (!xcb_connection_has_error(connection_)) return;
    notifier_->setEnabled(false);
    if (auto gone = std::exchange(gone_, nullptr)) gone();
}

}  // namespace tidewell
