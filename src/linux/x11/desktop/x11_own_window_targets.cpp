#include "linux/x11/desktop/x11_own_window_targets.h"

#include <algorithm>
#include <cmath>

namespace tidewell::x11 {


std::vector<xcb_window_t> X11OwnWindowTargets::lineage(xcb_window_t window) {
    std::vector<xcb_window_t> chain;
    xcb_connection_t* c = x_->get();
    // Bounded: a window tree is never this deep, and a vanished window ends the walk.
    while (window != XCB_NONE && window != x_->root() && chain.size() < 64) {
        chain.push_back(window);
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree) break;
        window = tree->parent;
    }
    return chain;
}

// A child of the root is a top-level window, or the frame a window manager put around one: it
// is ours when one of our windows lies inside it (or is it).
bool X11OwnWindowTargets::ownTopLevel(xcb_window_t top, const std::vector<std::uint32_t>& windows) {
    if (top == XCB_NONE) return false;
    return std::any_of(windows.begin(), windows.end(), [&](std::uint32_t window) {
        if (window == top) return true;
        const std::vector<xcb_window_t> up = lineage(window);
        return !up.empty() && up.back() == top;
    });
}

std::vector<std::uint32_t> X11OwnWindowTargets::windows() const {
    return windows_ ? windows_() : std::vector<std::uint32_t>{};
}

bool X11OwnWindowTargets::coveredBy(xcb_window_t other, xcb_window_t topLevel) {
    xcb_connection_t* c = x_->get();
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, x_->root()), nullptr));
    if (!tree) return true;
    // Bottom to top.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const xcb_window_t* end = children + xcb_query_tree_children_length(tree.get());
    return std::find(std::find(children, end, topLevel), end, other) != end;
}

// A press lands on the host's window where the video shows it black: inside one of its frames,
// unless another program's window lies on top there. What is topmost at such a point and not
// stacked above the host's window is the window manager's drawing of the host's frame.
bool X11OwnWindowTargets::ownWindowAt(Point location) {
    const std::vector<std::uint32_t> own = windows();
    if (own.empty() || !std::isfinite(location.x) || !std::isfinite(location.y)) return false;
    xcb_connection_t* c = x_->get();
    const auto x = static_cast<std::int16_t>(std::clamp(std::lround(location.x), -32768L, 32767L));
    const auto y = static_cast<std::int16_t>(std::clamp(std::lround(location.y), -32768L, 32767L));
    const auto topCookie = xcb_translate_coordinates(c, x_->root(), x_->root(), x, y);
    const std::vector<OwnWindowFrame>& frames = frames_.read(own);
    Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(c, topCookie, nullptr));
    if (!at) return false;
    return std::any_of(frames.begin(), frames.end(), [&](const OwnWindowFrame& frame) {
        const Rect& a = frame.area;
        if (x < a.x || y < a.y || x >= a.x + a.width || y >= a.y + a.height) return false;
        return at->child == XCB_NONE || at->child == frame.topLevel || !coveredBy(at->child, frame.topLevel);
    });
}

bool X11OwnWindowTargets::ownWindowFocused() {
    const std::vector<std::uint32_t> own = windows();
    if (own.empty()) return false;
    xcb_connection_t* c = x_->get();
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus || focus->focus == XCB_NONE) return false;
    if (focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
        // Keys follow the pointer.
        Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, x_->root()), nullptr));
        return pointer && ownTopLevel(pointer->child, own);
    }
    const std::vector<xcb_window_t> up = lineage(focus->focus);
    return !up.empty() && ownTopLevel(up.back(), own);
}

}  // namespace tidewell::x11
