#include "linux/common/atspi/key_binding.h"

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "linux/common/keys/key_table.h"

namespace tidewell::common {
namespace {

struct Held {
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool super = false;
};

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool hold(Held& held, std::string_view name) {
    const std::string n = lower(name);
    if (n == "control" || n == "ctrl" || n == "primary") return held.control = true;
    if (n == "shift") return held.shift = true;
    if (n == "alt" || n == "mod1") return held.alt = true;
    if (n == "super" || n == "meta" || n == "mod4") return held.super = true;
    return false;
}

// Qt's portable key names that differ from X's.
std::optional<Keysym> qtKey(std::string_view name) {
    struct Name {
        std::string_view qt;
        Keysym keysym;
    };
    static constexpr std::array<Name, 16> names = {{{"del", XK_Delete}, {"ins", XK_Insert},
                                                    {"backspace", XK_BackSpace}, {"return", XK_Return},
                                                    {"enter", XK_KP_Enter}, {"esc", XK_Escape},
                                                    {"tab", XK_Tab}, {"space", XK_space},
                                                    {"pgup", XK_Prior}, {"pgdown", XK_Next},
                                                    {"home", XK_Home}, {"end", XK_End},
                                                    {"left", XK_Left}, {"right", XK_Right},
                                                    {"up", XK_Up}, {"down", XK_Down}}};
    const std::string n = lower(name);
    for (const auto& entry : names)
        if (entry.qt == n) return entry.keysym;
    return std::nullopt;
}

std::optional<Keysym> keysymNamed(std::string_view name) {
    if (name.size() == 1) return static_cast<Keysym>(static_cast<unsigned char>(name[0]));
    if (auto keysym = qtKey(name)) return keysym;
    const std::string text(name);
    const xkb_keysym_t keysym = xkb_keysym_from_name(text.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol) return std::nullopt;
    return static_cast<Keysym>(keysym);
}

std::optional<MenuKey> parseOne(std::string_view text) {
    Held held;
    // GTK: <Modifier>...key
    while (!text.empty() && text.front() == '<') {
        const auto end = text.find('>');
        if (end == std::string_view::npos || !hold(held, text.substr(1, end - 1))) return std::nullopt;
        text.remove_prefix(end + 1);
    }
    // Qt: Modifier+...+key, where the key itself may be "+".
    for (auto plus = text.find('+'); plus != std::string_view::npos && plus + 1 < text.size(); plus = text.find('+')) {
        if (!hold(held, text.substr(0, plus))) return std::nullopt;
        text.remove_prefix(plus + 1);
    }
    if (text.empty()) return std::nullopt;
    auto keysym = keysymNamed(text);
    auto key = keysym ? keyForKeysym(*keysym) : std::nullopt;
    if (!key) return std::nullopt;
    const std::int64_t modifiers =
        (held.shift ? 1 : 0) | (held.alt ? 2 : 0) | (held.super ? 4 : 0) | (held.control ? 0 : 8);
    return MenuKey{*key, modifiers};
}

}  // namespace

std::optional<MenuKey> parseKeyBinding(std::string_view binding) {
    // GTK gives "mnemonic;path;accelerator": the last part that reads as a key wins.
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto end = binding.find(';', start);
        parts.push_back(binding.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (parts.size() == 3) {
        // A GTK triple: only the accelerator is a shortcut; the others are mnemonics.
        return parts[2].empty() ? std::nullopt : parseOne(parts[2]);
    }
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        if (auto key = parseOne(*it)) return key;
    return std::nullopt;
}

}  // namespace tidewell::common
