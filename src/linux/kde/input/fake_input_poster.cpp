/*
 * Turns device events into requests on KWin's fake input object. The constructor binds that
 * object, and each post method then queues closures on the step pacer and starts it, so motion,
 * buttons and keys leave in the order they were posted. Key symbols are looked up in the layout
 * table, and those without a key are skipped. When KWin offers no fake input the object stays null
 * and nothing is sent, though the last pointer location is still recorded.
 */
#include "linux/kde/input/fake_input_poster.h"

#include <X11/keysym.h>
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>

#include "fake-input-client.h"
#include "linux/wlroots/input/evdev_button.h"
#include "linux/wlroots/input/main_loop_connection.h"

namespace tidewell::kde {
namespace {

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    // The listener's data is the address of the caller's pointer, so a filled slot means a match
    // was bound already and later ones are ignored.
    auto& slot = *static_cast<org_kde_kwin_fake_input**>(data);
    // Absolute motion came with version 3, keys with 4.
    if (slot || std::strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0 || version < 4) return;
    slot = static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}
void globalRemoved(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener{global, globalRemoved};

org_kde_kwin_fake_input* bindFakeInput(wl_display* display) {
    org_kde_kwin_fake_input* input = nullptr;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &input);
    // The roundtrip waits until the compositor has announced its globals; before it returns, input
    // is still null whatever KWin offers.
    wl_display_roundtrip(display);
    // The listener holds the address of a local variable, so the registry has to go before this
    // function returns.
    wl_registry_destroy(registry);
    return input;
}

}  // namespace

FakeInputPoster::FakeInputPoster(wlroots::MainLoopConnection& connection)
    : connection_(connection), input_(bindFakeInput(connection.display())), steps_(connection) {
    if (input_) {
        // KWin lets only programs it trusts use fake input; this names the host when it asks.
        org_kde_kwin_fake_input_authenticate(input_, "Tidewell Host",
                                             "A paired device points and types on this computer.");
    }
    // Requests sit in the client's buffer until a flush, so this sends the authentication now and
    // not with the first input.
    connection_.flush();
}

FakeInputPoster::~FakeInputPoster() {
    if (input_) org_kde_kwin_fake_input_destroy(input_);
    connection_.flush();
}

void FakeInputPoster::moveTo(Point location) {
    // Recorded before the check, so pointerLocation() gives the last posted point even without
    // fake input. It is not read back from KWin. The motion is only queued here; the caller starts
    // the pacer.
    location_ = location;
    if (!input_) return;
    steps_.queue([this, location] {
        org_kde_kwin_fake_input_pointer_motion_absolute(input_, wl_fixed_from_double(location.x),
                                                        wl_fixed_from_double(location.y));
    });
}

void FakeInputPoster::post(const MouseEvent& event) {
    // The motion is queued ahead of the button so that a press lands at the event's own location.
    // An event without a button just moves the pointer.
    moveTo(event.location);
    const auto button = wlroots::evdevButton(event.type);
    if (button && input_) {
        steps_.queue([this, code = button->code, down = button->down] {
            org_kde_kwin_fake_input_button(input_, code,
                                           down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        });
    }
    steps_.start();
}

// Wayland's axes grow downward and rightward, the device's upward and leftward. Fake input
// takes smooth amounts only.
void FakeInputPoster::post(const ScrollEvent& event) {
    moveTo(event.location);
    if (input_ && (event.vertical != 0 || event.horizontal != 0)) {
        // Both axes go out in one step, and an axis with no movement is left out. A vertical
        // amount of 3 is sent as -3.
        steps_.queue([this, event] {
            if (event.vertical != 0)
                org_kde_kwin_fake_input_axis(input_, WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(-event.vertical));
            if (event.horizontal != 0)
                org_kde_kwin_fake_input_axis(input_, WL_POINTER_AXIS_HORIZONTAL_SCROLL,
                                             wl_fixed_from_int(-event.horizontal));
        });
    }
    steps_.start();
}

// Sends at once and does not check input_, so it is meant to run inside a queued step, after the
// caller has made that check. A symbol without a key is dropped silently.
void FakeInputPoster::key(common::Keysym keysym, bool down) {
    auto stroke = keys_.strokeFor(keysym);
    if (!stroke) return;
    org_kde_kwin_fake_input_keyboard_key(input_, stroke->code,
                                         down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
}

void FakeInputPoster::modifiers(std::uint64_t flags, bool down) {
    common::forModifiers(flags, down, [&](common::Keysym keysym) { key(keysym, down); });
}

void FakeInputPoster::post(const KeyEvent& event) {
    if (!input_) return;
    if (!event.text.empty()) {
        // The whole text is typed on the down event; its up event has nothing left to do.
        if (event.down) typeText(event.text);
        return;
    }
    auto keysym = common::keysymForKey(event.code);
    // Modifiers go down before the key and come up after it, so the key is covered at both ends.
    // Keeping them in one step stops other queued input from falling between them.
    steps_.queue([this, event, keysym] {
        if (event.down) modifiers(event.flags, true);
        if (keysym) key(*keysym, event.down);
        if (!event.down) modifiers(event.flags, false);
    });
    steps_.start();
}

void FakeInputPoster::typeText(const std::u16string& text) {
    const auto symbols = common::keysymsForText(text);
    // Each symbol takes at most one step, so the symbol count is an upper bound. Text that might
    // overfill the queue is dropped whole, never cut in the middle, and its missing characters are
    // not counted.
    if (steps_.queued() + symbols.size() > wlroots::StepPacer::maxQueued) return;
    std::uint64_t missing = 0;
    for (common::Keysym keysym : symbols) {
        auto stroke = keys_.strokeFor(keysym);
        if (!stroke) {
            ++missing;
            continue;
        }
        // Shift wraps each character within a single step and is not carried over to the next. An
        // A on a US layout becomes Shift down, key down, key up, Shift up.
        steps_.queue([this, stroke = *stroke] {
            auto send = [&](std::uint32_t code, bool down) {
                org_kde_kwin_fake_input_keyboard_key(input_, code,
                                                     down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
            };
            if (stroke.shift) send(KEY_LEFTSHIFT, true);
            send(stroke.code, true);
            send(stroke.code, false);
            if (stroke.shift) send(KEY_LEFTSHIFT, false);
        });
    }
    // The notice depends on the total still being zero, so the addition must come after it. A
    // first text lacking 2 characters prints it and sets the total to 2; a later one lacking 1
    // raises it to 3 without a word.
    if (missing && !untypable_)
        std::fprintf(stderr, "tidewell-host: KWin's fake input types only what the keyboard layout has; "
                             "characters it lacks were left out.\n");
    untypable_ += missing;
    steps_.start();
}

void FakeInputPoster::postMedia(MediaKey mediaKey, bool down) {
    if (!input_) return;
    // Down and up arrive as separate calls, each queued as its own step.
    steps_.queue([this, mediaKey, down] { key(common::mediaKeysym(mediaKey), down); });
    steps_.start();
}

}  // namespace tidewell::kde
