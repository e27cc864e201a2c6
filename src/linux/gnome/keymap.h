#pragma once
// The keyboard layout mutter types with, as far as the host needs it: which key gives a key
// symbol unshifted (keys by code are posted as that key), and which symbols mutter can type at
// all (it types a symbol only when the active layout has it, at a level Shift or AltGr reach).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct xkb_keymap;

namespace tidewell::gnome {

using Keysym = std::uint32_t;

class Keymap {
public:
    // mutter's layout until a desktop sets another: evdev rules, pc105, us.
    static Keymap standard();
    // A keymap in XKB's text form (as a Wayland compositor hands it out); none when it does not compile.
    static std::optional<Keymap> fromText(const std::string& text);

    // The evdev code of the key that gives `keysym` without modifiers in the first layout;
    // letters in either case. None when no key does.
    std::optional<std::uint32_t> unshiftedKey(Keysym keysym) const;
    // The key symbol a layout would hold for `character`: the named one where X has one (€ is
    // EuroSign), else its Unicode symbol; none for control characters no key types.
    static std::optional<Keysym> keysymFor(char32_t character);
    // Whether `keysym` is on a key of the first layout at a level mutter reaches (none, Shift,
    // or AltGr where the layout has that key).
    bool types(Keysym keysym) const;

private:
    explicit Keymap(std::shared_ptr<xkb_keymap> keymap) : keymap_(std::move(keymap)) {}
    std::optional<std::uint32_t> find(Keysym keysym, unsigned levels) const;
    std::shared_ptr<xkb_keymap> keymap_;
};

}  // namespace tidewell::gnome
