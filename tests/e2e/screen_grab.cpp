/*
 * Talks to an X server through xcb to read its root window or to set that window's background.
 * Each call opens a connection of its own and closes it on return, so no state is kept between
 * calls. Pixels travel as rows of four bytes each, one request per row, in both directions.
 */
#include "e2e/screen_grab.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tidewell::e2e {

namespace {

// xcb_connect reports failure through an error state in the connection it returns, which still has
// to be disconnected. So ok() must be asked before screen(), which gives the first screen of the
// display.
struct Connection {
    explicit Connection(const std::string& display) : c(xcb_connect(display.c_str(), nullptr)) {}
    ~Connection() { xcb_disconnect(c); }
    bool ok() const { return c && !xcb_connection_has_error(c); }
    xcb_screen_t* screen() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data; }
    xcb_connection_t* c;
};

}  // namespace

std::optional<testing::Image> grabScreen(const std::string& display, int x, int y, int width, int height) {
    Connection x11(display);
    if (!x11.ok() || width <= 0 || height <= 0) return std::nullopt;
    const xcb_screen_t* screen = x11.screen();
    if (screen->root_depth != 24) return std::nullopt;  // the tests' servers run 24-bit
    testing::Image image{width, height, std::vector<std::uint8_t>(std::size_t(width) * 4 * std::size_t(height))};
    // Row by row: one whole large screen would exceed the request size limit.
    for (int row = 0; row < height; ++row) {
        // Each reply is allocated by xcb and freed here. A rectangle that leaves the screen makes
        // the server answer with an error, so the reply is null.
        auto* reply = xcb_get_image_reply(
            x11.c, xcb_get_image(x11.c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<std::int16_t>(x),
                                 static_cast<std::int16_t>(y + row), static_cast<std::uint16_t>(width), 1, ~0u),
            nullptr);
        if (!reply) return std::nullopt;
        // The length is checked before the copy, so a server with fewer bytes per pixel gives no
        // image instead of a read past the reply.
        const bool whole = xcb_get_image_data_length(reply) >= width * 4;
        if (whole)
            std::memcpy(image.bgra.data() + std::size_t(row) * std::size_t(width) * 4, xcb_get_image_data(reply),
                        std::size_t(width) * 4);
        std::free(reply);
        if (!whole) return std::nullopt;
    }
    return image;
}

std::optional<testing::Image> grabScreen(const std::string& display) {
    Connection x11(display);
    if (!x11.ok()) return std::nullopt;
    const xcb_screen_t* screen = x11.screen();
    // The size comes from this connection, while the call opens a second one for the pixels. A
    // screen of 1280 by 800 takes 800 requests of 5120 bytes.
    return grabScreen(display, 0, 0, screen->width_in_pixels, screen->height_in_pixels);
}

bool showOnRoot(const std::string& display, const testing::Image& picture) {
    Connection x11(display);
    if (!x11.ok()) return false;
    const xcb_screen_t* screen = x11.screen();
    const xcb_pixmap_t pixmap = xcb_generate_id(x11.c);
    // The pixmap takes the root's depth, as a window's background must have the depth of the
    // window.
    xcb_create_pixmap(x11.c, screen->root_depth, pixmap, screen->root, static_cast<std::uint16_t>(picture.width),
                      static_cast<std::uint16_t>(picture.height));
    const xcb_gcontext_t gc = xcb_generate_id(x11.c);
    xcb_create_gc(x11.c, gc, pixmap, 0, nullptr);
    for (int row = 0; row < picture.height; ++row)
        xcb_put_image(x11.c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<std::uint16_t>(picture.width), 1, 0,
                      static_cast<std::int16_t>(row), 0, screen->root_depth,
                      static_cast<std::uint32_t>(picture.width) * 4,
                      picture.bgra.data() + std::size_t(row) * std::size_t(picture.width) * 4);
    xcb_change_window_attributes(x11.c, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
    // Changing the background attribute repaints nothing by itself; clearing does. Width and
    // height of 0 reach to the edges of the window.
    xcb_clear_area(x11.c, 0, screen->root, 0, 0, 0, 0);
    xcb_free_gc(x11.c, gc);
    xcb_free_pixmap(x11.c, pixmap);  // the root keeps its own reference
    // A round trip, so the background is in place when this returns.
    auto* reply = xcb_get_input_focus_reply(x11.c, xcb_get_input_focus(x11.c), nullptr);
    // The reply is null if the connection broke, which free accepts.
    std::free(reply);
    return !xcb_connection_has_error(x11.c);
}

}  // namespace tidewell::e2e
