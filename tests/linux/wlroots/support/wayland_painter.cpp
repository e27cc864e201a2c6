/*
 * Puts one window on a Wayland compositor as a client, fills it with a given picture, and counts
 * the pointer and key presses that reach it. The constructor binds the globals and sends requests,
 * the listeners record the answers in State, and configured() and show() dispatch events until the
 * flag they need is set. Nothing here runs on a thread of its own, so sizes and counts change only
 * while a wait, pump or roundtrip dispatches. blockPicture() makes test pictures that need no
 * compositor.
 */
#include "linux/wlroots/support/wayland_painter.h"

#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstring>

#include "linux/wlroots/capture/shm_buffer.h"
#include "linux/wlroots/displays/display_list.h"
#include "linux/wlroots/displays/output_registry.h"
#include "linux/wlroots/displays/wayland_connection.h"
#include "xdg-shell-client.h"

namespace tidewell::testing {

using wlroots::OutputRegistry;
using wlroots::WaylandConnection;

// The listeners get this struct's address as their data pointer, so it sits on the heap and must
// not move while the connection lives. The connection is declared first and therefore destroyed
// last, after the objects created on it.
struct WaylandPainter::State {
    std::unique_ptr<WaylandConnection> connection;
    std::unique_ptr<OutputRegistry> registry;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    bool entered = false;
    int presses = 0;
    int keyPresses = 0;
    std::unique_ptr<wlroots::ShmBuffer> buffer;
    int width = 0, height = 0;
    bool configured = false;
    bool presented = false;

    std::unique_ptr<wlroots::ShmBuffer> placeholder;

    // Children go before what they came from: buffers and input devices first, then the toplevel,
    // its xdg_surface and the wl_surface, as xdg-shell demands. The closing roundtrip sends the
    // destroy requests and waits until the compositor has handled them, so the window is gone
    // before the next test looks.
    ~State() {
        placeholder.reset();
        buffer.reset();
        if (pointer) wl_pointer_release(pointer);
        if (keyboard) wl_keyboard_release(keyboard);
        if (seat) wl_seat_destroy(seat);
        if (toplevel) xdg_toplevel_destroy(toplevel);
        if (shellSurface) xdg_surface_destroy(shellSurface);
        if (surface) wl_surface_destroy(surface);
        if (shell) xdg_wm_base_destroy(shell);
        if (shm) wl_shm_destroy(shm);
        if (compositor) wl_compositor_destroy(compositor);
        registry.reset();
        if (connection) connection->roundtrip();
    }

    // On a little-endian machine XRGB8888 lies in memory as blue, green, red and an ignored byte,
    // the order of Image::bgra. Rows have no padding: a width of 640 gives a stride of 2560 bytes.
    std::unique_ptr<wlroots::ShmBuffer> makeBuffer(int w, int h) {
        return wlroots::ShmBuffer::create(shm, WL_SHM_FORMAT_XRGB8888, w, h, w * 4);
    }

    // Checks the condition before waiting, so one that already holds costs nothing, and once more
    // after the deadline, so an event in the last wait still counts. A failed wait ends it at once
    // with false.
    template <typename Done>
    bool waitUntil(Done done, double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < until)
            if (!connection->wait(50)) return false;
        return done();
    }
    // Takes the flag by reference because a listener changes it during the wait; a copy would keep
    // its first value until the deadline.
    bool waitUntil(const bool& flag, double seconds) {
        return waitUntil([&] { return flag; }, seconds);
    }
};

namespace {

using State = WaylandPainter::State;

// A client that leaves pings unanswered may be treated as hung by the compositor.
const xdg_wm_base_listener shellListener = {
    .ping = [](void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); },
};

const xdg_surface_listener shellSurfaceListener = {
    .configure =
        [](void* data, xdg_surface* surface, std::uint32_t serial) {
            xdg_surface_ack_configure(surface, serial);
            static_cast<State*>(data)->configured = true;
        },
};

// A size of 0x0 means the compositor leaves the choice to the client, so the last real size stays.
// This event precedes the xdg_surface configure that completes it, so once `configured` is set,
// any size sent with it is already stored.
const xdg_toplevel_listener toplevelListener = {
    .configure =
        [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
            auto* s = static_cast<State*>(data);
            if (width > 0 && height > 0) {
                s->width = width;
                s->height = height;
            }
        },
    .close = [](void*, xdg_toplevel*) {},
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

// A frame callback fires once, so it destroys itself here and each show() asks for another.
const wl_callback_listener presentedListener = {
    .done =
        [](void* data, wl_callback* callback, std::uint32_t) {
            static_cast<State*>(data)->presented = true;
            wl_callback_destroy(callback);
        },
};

const wl_pointer_listener pointerListener = {
    .enter = [](void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t,
                wl_fixed_t) { static_cast<State*>(data)->entered = true; },
    .leave = [](void*, wl_pointer*, std::uint32_t, wl_surface*) {},
    .motion = [](void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {},
    .button =
        [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
            if (state == WL_POINTER_BUTTON_STATE_PRESSED) ++static_cast<State*>(data)->presses;
        },
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

// Every keymap event hands over a file descriptor that the client owns; without the close, each
// new keymap would leak one.
const wl_keyboard_listener keyboardListener = {
    .keymap = [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
    .enter = [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
    .key =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
            if (state == WL_KEYBOARD_KEY_STATE_PRESSED) ++static_cast<State*>(data)->keyPresses;
        },
    .modifiers = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                    std::uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

const wl_seat_listener seatListener = {
    .capabilities =
        [](void* data, wl_seat* seat, std::uint32_t capabilities) {
            auto* s = static_cast<State*>(data);
            // Capabilities can be announced more than once; the null checks keep a second
            // announcement from creating another device and counting each press twice.
            if (!s->pointer && (capabilities & WL_SEAT_CAPABILITY_POINTER)) {
                s->pointer = wl_seat_get_pointer(seat);
                wl_pointer_add_listener(s->pointer, &pointerListener, s);
            }
            if (!s->keyboard && (capabilities & WL_SEAT_CAPABILITY_KEYBOARD)) {
                s->keyboard = wl_seat_get_keyboard(seat);
                wl_keyboard_add_listener(s->keyboard, &keyboardListener, s);
            }
        },
    .name = [](void*, wl_seat*, const char*) {},
};

}  // namespace

// Any failure returns early and leaves `toplevel` null, which ok() reports; the constructor does
// not throw for a missing compositor or output.
WaylandPainter::WaylandPainter(const std::string& socket, const std::string& outputName, Placement placement)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.connection = WaylandConnection::open(socket);
    if (!s.connection) return;
    try {
        s.registry = std::make_unique<OutputRegistry>(*s.connection);
    } catch (const std::exception&) {
        return;
    }
    wl_output* output = s.registry->output(wlroots::displayId(outputName));
    // Version 4 is the first with wl_surface_damage_buffer, which show() uses.
    s.compositor = static_cast<wl_compositor*>(s.registry->bind("wl_compositor", &wl_compositor_interface, 4));
    s.shm = static_cast<wl_shm*>(s.registry->bind("wl_shm", &wl_shm_interface, 1));
    s.shell = static_cast<xdg_wm_base*>(s.registry->bind("xdg_wm_base", &xdg_wm_base_interface, 1));
    if (!output || !s.compositor || !s.shm || !s.shell) return;
    xdg_wm_base_add_listener(s.shell, &shellListener, &s);
    s.surface = wl_compositor_create_surface(s.compositor);
    s.shellSurface = xdg_wm_base_get_xdg_surface(s.shell, s.surface);
    xdg_surface_add_listener(s.shellSurface, &shellSurfaceListener, &s);
    s.toplevel = xdg_surface_get_toplevel(s.shellSurface);
    xdg_toplevel_add_listener(s.toplevel, &toplevelListener, &s);
    xdg_toplevel_set_title(s.toplevel, "tidewell test picture");
    if (placement == Placement::fullScreen) xdg_toplevel_set_fullscreen(s.toplevel, output);
    // This first commit must carry no buffer: it asks for the initial configure, and attaching one
    // before that is a protocol error.
    wl_surface_commit(s.surface);
    s.seat = static_cast<wl_seat*>(s.registry->bind("wl_seat", &wl_seat_interface, 5));
    // The seat is optional. Without one the window still shows pictures, but its counts stay at
    // zero.
    if (s.seat) wl_seat_add_listener(s.seat, &seatListener, &s);
}

// When the roundtrip returns, events the compositor sent before its reply have been dispatched, so
// a count of zero read afterwards means no press was delivered up to then.
bool WaylandPainter::settle() { return ok() && state_->connection->roundtrip(); }
bool WaylandPainter::pointerEntered() const { return state_->entered; }
int WaylandPainter::presses() const { return state_->presses; }
int WaylandPainter::keyPresses() const { return state_->keyPresses; }

WaylandPainter::~WaylandPainter() = default;

// The toplevel is created after the shm, shell and surface, so a non-null one means those exist
// too.
bool WaylandPainter::ok() const { return state_->connection && state_->toplevel && !state_->connection->broken(); }
int WaylandPainter::width() const { return state_->width; }
int WaylandPainter::height() const { return state_->height; }

// Each of the two waits gets the full `seconds`, so a call can take about twice that.
bool WaylandPainter::configured(double seconds) {
    State& s = *state_;
    if (!ok() || !s.waitUntil(s.configured, seconds)) return false;
    if (s.width > 0) return true;
    // The compositor sizes a full-screen window once it is mapped: map it with a small buffer
    // first and wait for the size.
    if (!s.placeholder) {
        s.placeholder = s.makeBuffer(16, 16);
        if (!s.placeholder) return false;
        wl_surface_attach(s.surface, s.placeholder->buffer(), 0, 0);
        wl_surface_commit(s.surface);
    }
    // The size may come in a later configure than the full-screen state: sway sends the state
    // at once but the size only with its next layout, which is held back (up to its
    // transaction timeout) while an earlier one still waits for a window that is going away.
    return s.waitUntil([&] { return s.width > 0; }, seconds);
}

void WaylandPainter::pump() {
    if (ok()) state_->connection->pump();
}

bool WaylandPainter::show(const Image& picture, double seconds) {
    State& s = *state_;
    // A picture of another size is refused before anything is attached, since the copy below
    // relies on equal sizes.
    if (!configured(seconds) || picture.width != s.width || picture.height != s.height) return false;
    if (!s.buffer) s.buffer = s.makeBuffer(s.width, s.height);
    if (!s.buffer) return false;
    // The compositor reads the buffer whenever it repaints; a test changes it only here.
    std::memcpy(s.buffer->pixels(), picture.bgra.data(), picture.bgra.size());
    // Cleared before the commit, or the previous picture's callback would satisfy the wait at
    // once.
    s.presented = false;
    wl_surface_attach(s.surface, s.buffer->buffer(), 0, 0);
    wl_surface_damage_buffer(s.surface, 0, 0, s.width, s.height);
    // The callback request is part of the pending surface state, so it has to come before the
    // commit to belong to this picture.
    wl_callback_add_listener(wl_surface_frame(s.surface), &presentedListener, &s);
    wl_surface_commit(s.surface);
    return s.waitUntil(s.presented, seconds);
}

// The top eighth is a gradient, the rest twelve flat blocks in three rows of four; `seed` shifts
// the colours so that successive pictures can be told apart. At 640x480 the band is 60 rows, and x
// = 320 gives level 127: blue 127, green 128.
Image blockPicture(int width, int height, int seed) {
    Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    const int band = height / 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.bgra[(static_cast<std::size_t>(y) * width + x) * 4];
            if (y < band) {
                const auto level = static_cast<std::uint8_t>(x * 255 / width);
                p[0] = level;
                p[1] = static_cast<std::uint8_t>(255 - level);
                p[2] = static_cast<std::uint8_t>(seed * 37);
            } else {
                // The division by the height must come before the multiplication by 4, as it
                // yields a whole row number. At 640x480, (320, 270) gives 210 * 3 / 420 = row 1
                // and column 2, so block 6.
                const int block = (y - band) * 3 / (height - band) * 4 + x * 4 / width;
                // Block 6 with seed 1 gives 7 * 53 + 101 = 472, hence blue 232, green 248, red
                // 120. The factors are odd, so no two blocks of one picture share a value in any
                // channel.
                const int v = (block + 1) * 53 + seed * 101;
                p[0] = static_cast<std::uint8_t>(v * 7 % 256);
                p[1] = static_cast<std::uint8_t>(v * 13 % 256);
                p[2] = static_cast<std::uint8_t>(v * 29 % 256);
            }
            p[3] = 255;
        }
    }
    return image;
}

}  // namespace tidewell::testing
