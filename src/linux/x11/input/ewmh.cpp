#include "linux/x11/input/ewmh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace tidewell::x11 {
namespace {

// The ancestor of `window` whose parent is the root.
xcb_window_t topLevel(XConnection& x, xcb_window_t window) {
    for (int depth = 0; depth < 32 && window != XCB_WINDOW_NONE && window != x.root(); ++depth) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), window), nullptr));
        if (!tree) return XCB_WINDOW_NONE;
        if (tree->parent == x.root()) return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

bool windowManagerSupports(XConnection& x, const std::string& hint) {
    const xcb_atom_t wanted = x.atom(hint);
    const auto supported = x.cardinals(x.root(), "_NET_SUPPORTED");
    return wanted != XCB_ATOM_NONE && std::find(supported.begin(), supported.end(), wanted) != supported.end();
}

}  // namespace

xcb_window_t activeWindow(XConnection& x) {
    if (!x.cardinals(x.root(), "_NET_SUPPORTING_WM_CHECK").empty()) {
        const auto active = x.cardinals(x.root(), "_NET_ACTIVE_WINDOW");
        return active.empty() ? xcb_window_t{XCB_WINDOW_NONE} : active.front();
    }
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
    if (!focus || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == XCB_WINDOW_NONE) return XCB_WINDOW_NONE;
    return topLevel(x, focus->focus);
}

std::optional<std::int64_t> windowPid(XConnection& x, xcb_window_t window) {
    const auto pid = x.cardinals(window, "_NET_WM_PID");
    if (pid.empty() || pid.front() == 0) return std::nullopt;
    return pid.front();
}

std::optional<WindowClass> windowClass(XConnection& x, xcb_window_t window) {
    auto text = x.text(window, "WM_CLASS");
    if (!text) return std::nullopt;
    const auto split = text->find('\0');
    if (split == std::string::npos) return WindowClass{*text, *text};
    std::string name = text->substr(split + 1);
    if (auto end = name.find('\0'); end != std::string::npos) name.resize(end);
    return WindowClass{text->substr(0, split), name};
}

EwmhWindow::EwmhWindow(std::shared_ptr<XConnection> x, xcb_window_t window) : x_(std::move(x)), window_(window) {}

EwmhWindow::~EwmhWindow() = default;

std::optional<Point> EwmhWindow::position() {
    xcb_connection_t* c = x_->get();
    auto cookie = xcb_translate_coordinates(c, window_, x_->root(), 0, 0);
    Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(c, cookie, nullptr));
    if (!at) return std::nullopt;
    // _NET_FRAME_EXTENTS: left, right, top, bottom decoration sizes.
    const auto frame = x_->cardinals(window_, "_NET_FRAME_EXTENTS");
    const double left = frame.size() == 4 ? frame[0] : 0;
    const double top = frame.size() == 4 ? frame[2] : 0;
    return Point{at->dst_x - left, at->dst_y - top};
}

void EwmhWindow::moveTo(Point topLeft, Moved done) {
    watch_.reset();
    done_ = std::move(done);
    xcb_connection_t* c = x_->get();
    const auto x = static_cast<std::int32_t>(std::lround(topLeft.x));
    const auto y = static_cast<std::int32_t>(std::lround(topLeft.y));
    // The window must still exist to be moved.
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window_), nullptr));
    if (!geometry) return answer(false);
    if (!windowManagerSupports(*x_, "_NET_MOVERESIZE_WINDOW")) {
        const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
        auto* error = xcb_request_check(
            c, xcb_configure_window_checked(c, window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values));
        const bool refused = error != nullptr;
        std::free(error);
        return answer(!refused);
    }
    target_ = Point{static_cast<double>(x), static_cast<double>(y)};
    // Watching first: the window manager may act as soon as it reads the request.
    watch_ = std::make_unique<WindowMoveWatch>(
        x_->displayName(), std::vector<xcb_window_t>{window_, topLevel(*x_, window_)}, moveDeadline,
        [this] { check(false); }, [this] { check(true); });
    before_ = position();
    // North-west gravity: (x, y) is where the frame's top-left corner goes. Source 2: a tool
    // acting for the user, which window managers honour.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window_;
    message.type = x_->atom("_NET_MOVERESIZE_WINDOW");
    message.data.data32[0] = 1 | (1 << 8) | (1 << 9) | (2 << 12);
    message.data.data32[1] = static_cast<std::uint32_t>(x);
    message.data.data32[2] = static_cast<std::uint32_t>(y);
    xcb_send_event(c, 0, x_->root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    check(false);
}

void EwmhWindow::check(bool last) {
    if (!done_) return;
    // The window manager may refuse, or place the window itself (kept inside a monitor, say):
    // it moved when its frame reached the target or at least left where it was.
    const auto now = position();
    if (!now) return answer(false);
    if (*now == target_ || (before_ && *now != *before_)) return answer(true);
    if (last) answer(false);
}

void EwmhWindow::answer(bool moved) {
    // The watch stays until the next move or the end of the window: this may run inside it.
    if (watch_) watch_->stop();
    if (auto done = std::exchange(done_, nullptr)) done(moved);
}

std::optional<FrontWindow> EwmhDesktopWindows::front() {
    const xcb_window_t window = activeWindow(*x_);
    if (window == XCB_WINDOW_NONE) return std::nullopt;
    return FrontWindow{windowPid(*x_, window).value_or(0), windowClass(*x_, window)};
}

std::unique_ptr<AccessibleWindow> EwmhDesktopWindows::frontHandle() {
    const xcb_window_t window = activeWindow(*x_);
    if (window == XCB_WINDOW_NONE) return nullptr;
    return std::make_unique<EwmhWindow>(x_, window);
}

}  // namespace tidewell::x11
