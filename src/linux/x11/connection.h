#pragma once
// One XCB connection to the X server: its default screen, interned atoms and property reads.
// Opening never throws; callers decide what an unreachable display means to them.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tidewell::x11 {

class XConnection {
public:
    // The display named by `display` (DISPLAY when null); nullptr when it cannot be opened.
    static std::shared_ptr<XConnection> open(const char* display = nullptr);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    // The name it was opened with (empty: DISPLAY), for opening a second connection to it.
    const std::string& displayName() const { return displayName_; }
    xcb_window_t root() const { return screen_->root; }
    int width() const { return screen_->width_in_pixels; }
    int height() const { return screen_->height_in_pixels; }
    int depth() const { return screen_->root_depth; }
    bool broken() const { return xcb_connection_has_error(connection_) != 0; }
    xcb_atom_t atom(const std::string& name);

    // A 32-bit property of `window` (CARDINAL, WINDOW, ...); empty when absent.
    std::vector<std::uint32_t> cardinals(xcb_window_t window, const std::string& property);
    // A text property (UTF8_STRING or STRING); none when absent.
    std::optional<std::string> text(xcb_window_t window, const std::string& property);

private:
    XConnection(xcb_connection_t* connection, xcb_screen_t* screen, std::string displayName);
    xcb_connection_t* connection_;
    xcb_screen_t* screen_;
    std::string displayName_;
    std::map<std::string, xcb_atom_t> atoms_;
};

// XCB replies are malloc'ed; this frees them.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

}  // namespace tidewell::x11
