#pragma once
// Where the host's own top-level windows are on the root window, each with the frame a window
// manager draws around it (title bar with the window's title, borders). The video blacks out
// these rectangles and the device's presses inside them are kept back: both read them here, so
// the two never disagree. Read fresh at each call, so moves, resizes, maps and unmaps count at
// once; each call costs one round trip, one more per level a window manager put the window under.
#include <cstdint>
#include <vector>

#include "core/platform/geometry.h"
#include "linux/x11/connection.h"

namespace tidewell::x11 {

struct OwnWindowFrame {
    // The child of the root holding the window: the window manager's frame, or the window itself.
    xcb_window_t topLevel = XCB_NONE;
    Rect area;  // root-window pixels, the window's border and its frame included
};

class OwnWindowFrames {
public:
    // `x` must outlive this; used only on the thread that calls read().
    explicit OwnWindowFrames(XConnection& x) : x_(x) {}

    // The viewable ones among `windows`. The list is reused from call to call.
    const std::vector<OwnWindowFrame>& read(const std::vector<std::uint32_t>& windows);

private:
    struct Asked {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_property_cookie_t extents;
        xcb_query_tree_cookie_t tree;
    };
    struct Climb {
        std::size_t frame;    // index into frames_
        xcb_window_t at;      // the ancestor asked about
        xcb_query_tree_cookie_t tree;
        xcb_get_geometry_cookie_t geometry;
    };
    void readWindows(const std::vector<std::uint32_t>& windows);
    // Walks each window up to the child of the root that holds it, all windows a level at a time.
    void climbToTopLevels();

    XConnection& x_;
    xcb_atom_t extentsAtom_ = XCB_ATOM_NONE;
    std::vector<Asked> asked_;
    std::vector<Climb> climbs_;
    std::vector<Climb> next_;
    std::vector<OwnWindowFrame> frames_;
};

}  // namespace tidewell::x11
