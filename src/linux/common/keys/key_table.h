#pragma once
// The device's virtual key codes (the Mac keyboard's, 0..127) and X key symbols, both ways,
// plus the key symbol that types one Unicode character.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/event_poster.h"

namespace tidewell::common {

using Keysym = std::uint32_t;

// The X key symbol for device key `code`; none for codes without a key (or above 127).
// Modifier keys follow the host's mapping: Command -> Control, Option -> Alt, Control -> Super.
std::optional<Keysym> keysymForKey(std::uint16_t code);
// The device key code for an X key symbol (letters in either case); none when no key has it.
std::optional<std::uint16_t> keyForKeysym(Keysym keysym);
// The key symbol that types `character`; none for control characters that no key types.
std::optional<Keysym> keysymForCharacter(char32_t character);
// The key symbols that type UTF-16 `text`, characters no key types left out.
std::vector<Keysym> keysymsForText(const std::u16string& text);

// The device's modifier flags as the modifier keys held around a key, in pressing order.
struct ModifierKey {
    std::uint64_t flag;
    Keysym keysym;
};
extern const std::array<ModifierKey, 4> modifierKeys;
// Calls `each` with the key symbol of every modifier `flags` holds: in pressing order when
// `down`, in reverse when not, so they are released the other way round.
void forModifiers(std::uint64_t flags, bool down, const std::function<void(Keysym)>& each);
Keysym mediaKeysym(MediaKey key);

}  // namespace tidewell::common
