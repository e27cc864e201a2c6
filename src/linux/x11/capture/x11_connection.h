#pragma once
// One XCB connection with its default screen, closed on destruction. Opening throws
// ScreenError with a text for the user when the display cannot be reached.
#include <cstdint>
#include <memory>
#include <string>

#include <xcb/xcb.h>

namespace tidewell {

class XConnection {
public:
    // displayName empty: $DISPLAY.
    explicit XConnection(const std::string& displayName);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    xcb_window_t root() const { return screen_->root; }
    int width() const { return screen_->width_in_pixels; }
    int height() const { return screen_->height_in_pixels; }
    int depth() const { return screen_->root_depth; }
    bool broken() const { return xcb_connection_has_error(connection_) != 0; }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
};

// XCB replies are malloc'ed; this frees them.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

inline constexpr const char* displayUnreachableText = "The X display can’t be opened. Sign in to an X11 desktop session.";
inline constexpr const char* displayLostText = "The connection to the X display was lost.";

}  // namespace tidewell
