#pragma once
// One virtual keyboard on the seat, with the host's own keymap. The compositor takes the
// modifier state from `modifiers` requests only, so an XKB state here follows every key sent
// and its modifiers go out whenever they change. Typed characters are pressed with exactly
// the modifiers their level needs and the held ones are put back afterwards.
#include <cstdint>
#include <set>

#include "linux/wlroots/input/typing_keymap.h"

struct xkb_state;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace tidewell::wlroots {

class VirtualKeyboard {
public:
    VirtualKeyboard(zwp_virtual_keyboard_manager_v1* manager, wl_seat* seat, TypingKeymap& keymap);
    ~VirtualKeyboard();
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    // A key going down or up (evdev code). A key already down is not pressed again.
    void key(std::uint32_t code, bool down);
    bool held(std::uint32_t code) const { return held_.contains(code); }
    // One press and release of `stroke`, with Shift exactly as it needs and nothing else.
    void type(const KeyStroke& stroke);
    // The modifiers of the keys held, after typing.
    void restoreModifiers();
    // Gives the compositor the keymap as it is now (after it grew).
    void upload();

private:
    struct Modifiers {
        std::uint32_t depressed = 0, latched = 0, locked = 0, group = 0;
        bool operator==(const Modifiers&) const = default;
    };
    void send(const Modifiers& modifiers);
    Modifiers held() const;

    TypingKeymap& keymap_;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    xkb_state* state_ = nullptr;
    std::set<std::uint32_t> held_;
    Modifiers sent_;
    std::uint32_t shift_ = 0;
};

}  // namespace tidewell::wlroots
