#include "linux/x11/capture/own_window_frames.h"

#include <algorithm>

namespace tidewell::x11 {

namespace {

Rect unite(const Rect& a, const Rect& b) {
    const std::int64_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const std::int64_t right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return Rect{left, top, right - left, bottom - top};
}

// A window manager that draws the frame without putting the window inside it (and most that
// do) says how far the frame reaches: left, right, top, bottom.
Rect grownByExtents(Rect area, xcb_get_property_reply_t* extents) {
    if (!extents || extents->format != 32 || extents->type != XCB_ATOM_CARDINAL ||
        xcb_get_property_value_length(extents) != 16)
        return area;
    const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(extents));
    return Rect{area.x - e[0], area.y - e[2], area.width + e[0] + e[1], area.height + e[2] + e[3]};
}

// Levels between a window and the root: a window tree is never this deep.
constexpr int deepest = 64;

}  // namespace

const std::vector<OwnWindowFrame>& OwnWindowFrames::read(const std::vector<std::uint32_t>& windows) {
    frames_.clear();
    if (windows.empty()) return frames_;
    if (extentsAtom_ == XCB_ATOM_NONE) extentsAtom_ = x_.atom("_NET_FRAME_EXTENTS");
    readWindows(windows);
    climbToTopLevels();
    return frames_;
}

void OwnWindowFrames::readWindows(const std::vector<std::uint32_t>& windows) {
    xcb_connection_t* c = x_.get();
    asked_.clear();
    for (const std::uint32_t window : windows)
        asked_.push_back({xcb_get_window_attributes(c, window), xcb_get_geometry(c, window),
                          xcb_translate_coordinates(c, window, x_.root(), 0, 0),
                          xcb_get_property(c, 0, window, extentsAtom_, XCB_ATOM_CARDINAL, 0, 4),
                          xcb_query_tree(c, window)});
    climbs_.clear();
    for (std::size_t i = 0; i < asked_.size(); ++i) {
        const Asked& a = asked_[i];
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, a.attributes, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, a.geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, a.origin, nullptr));
        Reply<xcb_get_property_reply_t> extents(xcb_get_property_reply(c, a.extents, nullptr));
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, a.tree, nullptr));
        if (!attributes || !geometry || !origin || !tree || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        const int border = geometry->border_width;
        const Rect window{origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                          geometry->height + 2 * border};
        frames_.push_back({windows[i], grownByExtents(window, extents.get())});
        if (tree->parent != x_.root()) climbs_.push_back({frames_.size() - 1, tree->parent, {}, {}});
    }
}

// The ancestor that is a child of the root is the frame a reparenting window manager drew; its
// geometry there is in root-window pixels, its border included from the corner.
void OwnWindowFrames::climbToTopLevels() {
    xcb_connection_t* c = x_.get();
    for (int level = 0; level < deepest && !climbs_.empty(); ++level) {
        for (Climb& climb : climbs_) {
            climb.tree = xcb_query_tree(c, climb.at);
            climb.geometry = xcb_get_geometry(c, climb.at);
        }
        next_.clear();
        for (const Climb& climb : climbs_) {
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, climb.tree, nullptr));
            Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, climb.geometry, nullptr));
            if (!tree || !geometry) continue;  // gone since: the window's own rectangle stays
            if (tree->parent != x_.root()) {
                next_.push_back({climb.frame, tree->parent, {}, {}});
                continue;
            }
            OwnWindowFrame& frame = frames_[climb.frame];
            const int border = geometry->border_width;
            frame.topLevel = climb.at;
            frame.area = unite(frame.area, Rect{geometry->x, geometry->y, geometry->width + 2 * border,
                                                geometry->height + 2 * border});
        }
        std::swap(climbs_, next_);
    }
}

}  // namespace tidewell::x11
