#pragma once
// The X connection as capture uses it: a display that cannot be reached is a ScreenError with a
// text for the user.
#include <memory>
#include <string>

#include "core/platform/screen_stream.h"
#include "linux/x11/connection.h"

namespace tidewell::x11 {


inline constexpr const char* displayUnreachableText = "The X display can’t be opened. Sign in to an X11 desktop session.";
inline constexpr const char* displayLostText = "The connection to the X display was lost.";

// displayName empty: $DISPLAY.
inline std::shared_ptr<XConnection> openCaptureConnection(const std::string& displayName) {
    auto connection = XConnection::open(displayName.empty() ? nullptr : displayName.c_str());
    if (!connection) throw ScreenError(displayUnreachableText);
    return connection;
}

}  // namespace tidewell::x11
