/*
 * Decides whether a key press becomes a text message, a key message or nothing. Modifier keys are
 * dropped first, then printable text is taken, and the key table is asked last.
 */
#include "device/viewer/key_mapping.h"

#include <X11/keysym.h>

#include "linux/common/keys/key_table.h"

namespace tidewell::device {

namespace {

bool isModifierKey(std::uint32_t keysym) {
    return (keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || keysym == XK_ISO_Level3_Shift ||
           keysym == XK_Mode_switch || keysym == XK_Num_Lock;
}

// Text that a `type` can carry: no control characters (Return, Tab, Backspace and Escape go as keys).
bool printable(const std::string& text) {
    // The bytes are read as unsigned so that UTF-8 bytes from 0x80 up pass; as signed values they
    // would be below 0x20.
    if (text.empty()) return false;
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

// One bit for each modifier: Control with Shift gives 1 | 2 = 3.
std::int64_t modifierMask(const HeldModifiers& held) {
    return (held.control ? 1 : 0) | (held.shift ? 2 : 0) | (held.alt ? 4 : 0) | (held.super ? 8 : 0);
}

std::optional<Message> messageForKey(std::uint32_t keysym, const std::string& text, const HeldModifiers& held) {
    if (isModifierKey(keysym)) return std::nullopt;
    // Shift does not stop the text path, since the text already shows its effect. Control, Alt or
    // Super does, so Control+C goes as a key with mask 1.
    if (!held.control && !held.alt && !held.super && printable(text)) return Message(msg::type{text});
    const auto code = common::keyForKeysym(keysym);
    if (!code) return std::nullopt;
    return Message(msg::key{*code, modifierMask(held)});
}

}  // namespace tidewell::device
