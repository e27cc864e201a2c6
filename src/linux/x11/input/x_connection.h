#pragma once
// One XCB connection to the X server with its root window and interned atoms.
#include <xcb/xcb.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(const std::string& name);

    // A 32-bit property of `window` (CARDINAL, WINDOW, ...); empty when absent.
    std::vector<std::uint32_t> cardinals(xcb_window_t window, const std::string& property);
    // A text property (UTF8_STRING or STRING); none when absent.
    std::optional<std::string> text(xcb_window_t window, const std::string& property);

    // Reads and drops queued events, telling whether the keyboard mapping changed meanwhile.
    bool drainEvents();

private:
    XConnection(xcb_connection_t* connection, xcb_window_t root, std::string displayName)
        : connection_(connection), root_(root), displayName_(std::move(displayName)) {}
    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::string displayName_;
    std::map<std::string, xcb_atom_t> atoms_;
};

// Frees XCB replies.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

}  // namespace tidewell::x11
