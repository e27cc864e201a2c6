#pragma once
// The device's virtual key codes (the Mac keyboard's, 0..127) and X key symbols, both ways,
// plus the key symbol that types one Unicode character.
#include <array>
#include <cstdint>
#include <optional>

#include "core/platform/event_poster.h"

namespace tidewell::x11 {

using Keysym = std::uint32_t;

// The X key symbol for device key `code`; none for codes without a key (or above 127).
// Modifier keys follow the host's mapping: Command -> Control, Option -> Alt, Control -> Super.
std::optional<Keysym> keysymForKey(std::uint16_t code);
// The device key code for an X key symbol (letters in either case); none when no key has it.
std::optional<std::uint16_t> keyForKeysym(Keysym keysym);
// The key symbol that types `character`; none for control characters that no key types.
std::optional<Keysym> keysymForCharacter(char32_t character);
// The key symbol of a media key.
Keysym keysymForMedia(MediaKey key);

// The modifier keys held for the device's modifier flags, in pressing order (released in
// reverse): Command -> Control, Shift -> Shift, Option -> Alt, Control -> Super.
struct ModifierKey {
    std::uint64_t flag;
    Keysym keysym;
};
extern const std::array<ModifierKey, 4> modifierKeys;

}  // namespace tidewell::x11
