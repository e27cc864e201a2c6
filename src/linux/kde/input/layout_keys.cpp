/*
 * Compiles the default keyboard layout once, at construction, and inverts it into a map from key
 * symbol to the key and Shift state that produce it. Lookups then read just that map, and the
 * xkbcommon objects are released before the constructor ends.
 */
#include "linux/kde/input/layout_keys.h"

#include <xkbcommon/xkbcommon.h>

namespace tidewell::kde {
namespace {

// xkbcommon's key codes are evdev's plus 8.
constexpr xkb_keycode_t evdevOffset = 8;

}  // namespace

LayoutKeys::LayoutKeys() {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // An early return leaves the map empty and compiled_ false, so strokeFor() finds nothing.
    if (!context) return;
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(context);
        return;
    }
    const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
    // A zero mask stands for a layout without Shift; no level is then counted as shifted.
    const xkb_mod_mask_t shift = shiftIndex == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t{1} << shiftIndex;
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= last; ++key) {
        // Codes below the offset have no evdev counterpart, and the unsigned subtraction further
        // down would wrap around.
        if (key < evdevOffset) continue;
        // Only the keymap's first layout, index 0, is read.
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, key, 0);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            xkb_mod_mask_t masks[4];
            const std::size_t count = xkb_keymap_key_get_mods_for_level(keymap, key, 0, level, masks, 4);
            bool plain = false, shifted = false;
            for (std::size_t i = 0; i < count; ++i) {
                // A level counts when it is reached with no modifier or with Shift alone. Levels
                // that need others, such as AltGr, are skipped below.
                plain = plain || masks[i] == 0;
                shifted = shifted || (shift != 0 && masks[i] == shift);
            }
            if (!plain && !shifted) continue;
            const xkb_keysym_t* symbols = nullptr;
            const int n = xkb_keymap_key_get_syms_by_level(keymap, key, 0, level, &symbols);
            // A level reachable both ways is stored without Shift. Key code 38 becomes evdev code
            // 30.
            const Stroke stroke{key - evdevOffset, !plain};
            for (int i = 0; i < n; ++i) {
                add(symbols[i], stroke);
                // Typed characters come as Unicode key symbols where X has a named one too (€).
                const std::uint32_t character = xkb_keysym_to_utf32(symbols[i]);
                // Up to 0xFF the named symbols of printable characters equal their code points, so
                // a second entry is needed only above that. U+20AC is added as 0x010020AC.
                if (character > 0xFF) add(0x01000000u | character, stroke);
            }
        }
    }
    compiled_ = !strokes_.empty();
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
}

// The lowest key without Shift wins: the main row over the keypad.
void LayoutKeys::add(common::Keysym keysym, Stroke stroke) {
    auto found = strokes_.find(keysym);
    if (found == strokes_.end()) {
        // Keys are visited in ascending order, so the first entry has the lowest code and gives
        // way only to a stroke that spares Shift.
        strokes_.emplace(keysym, stroke);
    } else if (found->second.shift && !stroke.shift) {
        found->second = stroke;
    }
}

std::optional<LayoutKeys::Stroke> LayoutKeys::strokeFor(common::Keysym keysym) const {
    auto found = strokes_.find(keysym);
    if (found == strokes_.end()) return std::nullopt;
    return found->second;
}

}  // namespace tidewell::kde
