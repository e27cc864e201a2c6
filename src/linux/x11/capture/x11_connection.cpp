#include "linux/x11/capture/x11_connection.h"

#include <cstdlib>

#include "core/platform/screen_stream.h"

namespace tidewell {

XConnection::XConnection(const std::string& displayName) {
    int screenNumber = 0;
    connection_ = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    if (!connection_ || xcb_connection_has_error(connection_)) {
        if (connection_) xcb_disconnect(connection_);
        throw ScreenError(displayUnreachableText);
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection_);
        throw ScreenError(displayUnreachableText);
    }
    screen_ = it.data;
}

XConnection::~XConnection() { xcb_disconnect(connection_); }

}  // namespace tidewell
