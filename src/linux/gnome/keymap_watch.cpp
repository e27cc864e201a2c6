/*
 * Keeps a private Wayland connection and turns its events into calls of one callback with a
 * compiled Keymap. Events lead from one object to the next: the registry announces a seat, the
 * seat's capabilities yield a keyboard, and the keyboard sends the keymap. A GLib source on the
 * connection's descriptor drives it all, so handlers run inside readable. The State is shared by
 * every handler as its user data and owns the connection.
 */
#include "linux/gnome/keymap_watch.h"

#include <glib-unix.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>

namespace tidewell::gnome {

// Listeners and the GLib source hold this object's bare address, so it lives on the heap and must
// not move while they exist.
struct KeymapWatch::State {
    std::function<void(Keymap)> changed;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    guint source = 0;

    // The source goes first so that readable cannot run on a dying State. The proxies go before
    // the disconnect, because they belong to the connection.
    ~State() {
        if (source) g_source_remove(source);
        if (keyboard) wl_keyboard_destroy(keyboard);
        if (seat) wl_seat_destroy(seat);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }
};

namespace {

using State = KeymapWatch::State;

// The descriptor belongs to the receiver, so it is closed on every path, also for a format that is
// not read.
void keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
    auto* state = static_cast<State*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            // The text ends with a NUL, which the compiler must not see.
            const char* text = static_cast<const char*>(mapped);
            // The length is capped at size, so text without a NUL is not read past the mapping.
            // The copy lets the mapping go before compiling.
            const std::string keymapText(text, strnlen(text, size));
            ::munmap(mapped, size);
            // Text that does not compile is dropped without a call, and the listener keeps the
            // layout it had.
            if (auto compiled = Keymap::fromText(keymapText)) state->changed(*compiled);
        }
    }
    ::close(fd);
}
// libwayland aborts on an event whose listener entry is null, so events of no interest still need
// an empty function.
void enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void key(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void repeat(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
const wl_keyboard_listener keyboardListener{keymap, enter, leave, key, modifiers, repeat};

void capabilities(void* data, wl_seat* seat, std::uint32_t caps) {
    auto* state = static_cast<State*>(data);
    const bool hasKeyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    // Capabilities can be announced repeatedly; an existing keyboard is kept. One that went away
    // is destroyed, so that a later one is fetched anew and sends its keymap.
    if (hasKeyboard && !state->keyboard) {
        state->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(state->keyboard, &keyboardListener, state);
    } else if (!hasKeyboard && state->keyboard) {
        wl_keyboard_destroy(state->keyboard);
        state->keyboard = nullptr;
    }
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener seatListener{capabilities, seatName};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto* state = static_cast<State*>(data);
    if (state->seat || std::strcmp(interface, wl_seat_interface.name) != 0) return;
    // The first seat is taken and later ones are ignored. A compositor offering version 9 is bound
    // at 5, one offering 3 at 3, since binding above the offer is a protocol error.
    state->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
    wl_seat_add_listener(state->seat, &seatListener, state);
}
void globalRemoved(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener{global, globalRemoved};

gboolean readable(gint, GIOCondition condition, gpointer data) {
    auto* state = static_cast<State*>(data);
    if (condition & (G_IO_ERR | G_IO_HUP) || wl_display_dispatch(state->display) < 0) {
        // Returning G_SOURCE_REMOVE destroys the source, so its id is cleared to keep the
        // destructor from removing it a second time.
        state->source = 0;
        return G_SOURCE_REMOVE;  // the compositor went away; the last layout stays
    }
    // Handlers may have queued requests, such as the bind or the keyboard; they leave only with a
    // flush.
    wl_display_flush(state->display);
    return G_SOURCE_CONTINUE;
}

}  // namespace

// Returns before any layout is known: the callback first runs later, from the main loop. On a
// failed connect the State destructor meets null members and skips them.
std::unique_ptr<KeymapWatch> KeymapWatch::open(std::function<void(Keymap)> changed, const std::string& display) {
    auto state = std::make_unique<State>();
    state->changed = std::move(changed);
    state->display = wl_display_connect(display.empty() ? nullptr : display.c_str());
    if (!state->display) return nullptr;
    state->registry = wl_display_get_registry(state->display);
    wl_registry_add_listener(state->registry, &registryListener, state.get());
    wl_display_flush(state->display);
    state->source = g_unix_fd_add(wl_display_get_fd(state->display),
                                  static_cast<GIOCondition>(G_IO_IN | G_IO_ERR | G_IO_HUP), readable, state.get());
    return std::unique_ptr<KeymapWatch>(new KeymapWatch(std::move(state)));
}

KeymapWatch::KeymapWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}
KeymapWatch::~KeymapWatch() = default;

}  // namespace tidewell::gnome
