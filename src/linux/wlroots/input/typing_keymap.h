#pragma once
// The virtual keyboard's own XKB keymap: one key for every device key code, and spare keys for
// the characters typed text needs that no key has. A device key sits at the evdev code the
// reference layout (evdev rules, US) gives its symbol, with that layout's shifted symbol, so
// programs that read raw key codes see the usual keys; symbols the reference lacks get free
// codes. Typed characters are added as single-level keys on free codes; when those run out
// the characters not needed any more are dropped, so the keymap stays small.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "linux/common/keys/key_table.h"

struct xkb_context;
struct xkb_keymap;

namespace tidewell::wlroots {

using common::Keysym;

// Evdev code of a key and whether Shift selects the symbol asked for.
struct KeyStroke {
    std::uint32_t code = 0;
    bool shifted = false;
    bool operator==(const KeyStroke&) const = default;
};

class TypingKeymap {
public:
    // Highest XKB key code handed out: X clients of XWayland cannot address more.
    static constexpr std::uint32_t lastKeycode = 255;

    // `alsoKeys`: symbols besides the device keys' that get keys of their own for good (media
    // keys), so that a press and its release always find the same key.
    explicit TypingKeymap(const std::vector<Keysym>& alsoKeys = {});
    ~TypingKeymap();
    TypingKeymap(const TypingKeymap&) = delete;
    TypingKeymap& operator=(const TypingKeymap&) = delete;

    // The evdev code of device key `deviceCode`; none for codes without a key.
    std::optional<std::uint32_t> keyForDevice(std::uint16_t deviceCode) const;
    // The evdev code of the key given to one of `alsoKeys`.
    std::optional<std::uint32_t> keyFor(Keysym keysym) const;
    // The key that produces `keysym`; none when the keymap has none yet.
    std::optional<KeyStroke> strokeFor(Keysym keysym) const;
    // Whether one of the device keys (not a typed-character key) produces `keysym`.
    bool onDeviceKey(Keysym keysym) const;
    // Gives keys to the symbols from `from` on, as many in a row as fit at once (at least
    // one), and returns the end of that run. `changed` tells that the keymap must be uploaded
    // again. Typed-character keys the run does not need make way for the ones it does.
    std::size_t prepare(const std::vector<Keysym>& symbols, std::size_t from, bool& changed);
    // How many typed-character keys there is room for at once.
    std::size_t spareCapacity() const { return spare_.size(); }

    // The keymap in text format v1, resolved by xkbcommon (no includes left): what the
    // compositor is given. Empty when it did not compile.
    const std::string& text() const { return text_; }
    // The compiled keymap, for a state that follows the keys pressed.
    xkb_keymap* compiled() const { return compiled_; }

private:
    struct Key {
        std::uint32_t code = 0;  // evdev
        Keysym base = 0;
        Keysym shifted = 0;  // 0: a single level
    };
    void compile();
    std::string source() const;

    xkb_context* context_ = nullptr;
    xkb_keymap* compiled_ = nullptr;
    std::map<std::uint16_t, std::uint32_t> deviceKeys_;  // device code -> evdev code
    std::vector<Key> keys_;                              // the device keys' own
    std::map<Keysym, std::uint32_t> extras_;             // typed characters -> evdev code
    std::vector<std::uint32_t> spare_;                   // evdev codes for extras
    std::string text_;
};

}  // namespace tidewell::wlroots
