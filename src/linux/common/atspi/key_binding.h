#pragma once
// Menu shortcuts as accessibility layers report them ("<Control><Shift>s" from GTK, possibly
// after a mnemonic and a path and separated by ';'; "Ctrl+Shift+S" from Qt), turned into the
// device's key code and the accessibility modifier value (bit 0 Shift, 1 Option, 2 Control,
// 3 no Command), with X's Control read as Command, Alt as Option and Super as Control.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tidewell::common {

struct MenuKey {
    std::uint16_t key = 0;
    std::int64_t modifiers = 0;
    bool operator==(const MenuKey&) const = default;
};

// None when the text names no key the device's keyboard has.
std::optional<MenuKey> parseKeyBinding(std::string_view binding);

}  // namespace tidewell::common
