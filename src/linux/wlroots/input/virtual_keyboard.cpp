#include "linux/wlroots/input/virtual_keyboard.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>

#include "linux/wlroots/input/event_time.h"
#include "virtual-keyboard-unstable-v1-client.h"

namespace tidewell::wlroots {
namespace {

constexpr std::uint32_t evdevOffset = 8;

// A sealed memory file holding the keymap text and its terminating NUL, as the keymap
// request wants it; -1 when none could be made.
int keymapFile(const std::string& text) {
    const int fd = memfd_create("tidewell-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    const char* data = text.c_str();
    std::size_t left = text.size() + 1;
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        if (written <= 0) {
            close(fd);
            return -1;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

}  // namespace

VirtualKeyboard::VirtualKeyboard(zwp_virtual_keyboard_manager_v1* manager, wl_seat* seat, TypingKeymap& keymap)
    : keymap_(keymap) {
    if (manager && seat) keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
    upload();
}

VirtualKeyboard::~VirtualKeyboard() {
    if (keyboard_) {
        for (std::uint32_t code : std::set<std::uint32_t>(held_)) key(code, false);
        zwp_virtual_keyboard_v1_destroy(keyboard_);
    }
    if (state_) xkb_state_unref(state_);
}

void VirtualKeyboard::upload() {
    if (state_) xkb_state_unref(state_);
    state_ = nullptr;
    if (!keyboard_ || !keymap_.compiled()) return;
    const int fd = keymapFile(keymap_.text());
    if (fd < 0) return;
    // libwayland keeps its own copy of the descriptor until the request is sent.
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<std::uint32_t>(keymap_.text().size() + 1));
    close(fd);
    state_ = xkb_state_new(keymap_.compiled());
    const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap_.compiled(), XKB_MOD_NAME_SHIFT);
    shift_ = shift == XKB_MOD_INVALID ? 0 : 1u << shift;
    // Keys held across the change stay held in the new state. The device keys keep their codes.
    for (std::uint32_t code : held_) xkb_state_update_key(state_, code + evdevOffset, XKB_KEY_DOWN);
    // The compositor starts the new keymap with no modifiers.
    sent_ = {};
    send(held());
}

VirtualKeyboard::Modifiers VirtualKeyboard::held() const {
    if (!state_) return {};
    return {xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
            xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE)};
}

void VirtualKeyboard::send(const Modifiers& modifiers) {
    if (!keyboard_ || !state_ || modifiers == sent_) return;
    zwp_virtual_keyboard_v1_modifiers(keyboard_, modifiers.depressed, modifiers.latched, modifiers.locked,
                                      modifiers.group);
    sent_ = modifiers;
}

void VirtualKeyboard::key(std::uint32_t code, bool down) {
    if (!keyboard_ || !state_ || held_.contains(code) == down) return;
    if (down) {
        held_.insert(code);
    } else {
        held_.erase(code);
    }
    zwp_virtual_keyboard_v1_key(keyboard_, eventTimeNow(), code,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    xkb_state_update_key(state_, code + evdevOffset, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    send(held());
}

void VirtualKeyboard::type(const KeyStroke& stroke) {
    if (!keyboard_ || !state_) return;
    send(Modifiers{stroke.shifted ? shift_ : 0, 0, 0, 0});
    const std::uint32_t time = eventTimeNow();
    zwp_virtual_keyboard_v1_key(keyboard_, time, stroke.code, WL_KEYBOARD_KEY_STATE_PRESSED);
    zwp_virtual_keyboard_v1_key(keyboard_, time, stroke.code, WL_KEYBOARD_KEY_STATE_RELEASED);
}

void VirtualKeyboard::restoreModifiers() { send(held()); }

}  // namespace tidewell::wlroots
