#pragma once
// A key pressed in the viewer as the message the host should get: printable text (alone or
// with Shift) is typed as text, whatever the layouts on either side; any other key goes by the
// host's key table, with the modifiers the host maps back (its Control is the device's Command,
// Alt is Option, Super is Control).
#include <cstdint>
#include <optional>
#include <string>

#include "core/protocol/message.h"

namespace tidewell::device {

struct HeldModifiers {
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool super = false;
};

// The device's modifier mask for these held keys.
std::int64_t modifierMask(const HeldModifiers& held);

// `keysym` is the X key symbol of the press, `text` what it types (UTF-8, may be empty).
// None for keys the host has no code for, and for modifier keys pressed on their own.
std::optional<Message> messageForKey(std::uint32_t keysym, const std::string& text, const HeldModifiers& held);

}  // namespace tidewell::device
