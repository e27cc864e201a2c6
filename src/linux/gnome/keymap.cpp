/*
 * Compiles an XKB keymap from rule names or from text and then answers lookups on it. unshiftedKey
 * and types both rest on find, a linear scan of the first layout that differs between them in how
 * many shift levels it may look at. keysymFor needs no keymap: it turns a character into the kind
 * of symbol the other two take.
 */
#include "linux/gnome/keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <stdexcept>

#include "linux/common/keys/key_table.h"

namespace tidewell::gnome {
namespace {

// evdev codes are X key codes less this.
constexpr std::uint32_t evdevOffset = 8;

// Takes over the caller's reference. Null stays null, so a failed compile is a single test for the
// caller.
std::shared_ptr<xkb_keymap> owned(xkb_keymap* keymap) {
    if (!keymap) return nullptr;
    return std::shared_ptr<xkb_keymap>(keymap, xkb_keymap_unref);
}

// A compiled keymap holds its own reference on the context, so this one may go when the building
// function returns.
struct Context {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    ~Context() {
        if (context) xkb_context_unref(context);
    }
};

}  // namespace

Keymap Keymap::standard() {
    Context c;
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    auto keymap = owned(c.context ? xkb_keymap_new_from_names(c.context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr);
    if (!keymap) throw std::runtime_error("the standard XKB keymap does not compile");
    return Keymap(std::move(keymap));
}

std::optional<Keymap> Keymap::fromText(const std::string& text) {
    Context c;
    if (!c.context) return std::nullopt;
    auto keymap = owned(xkb_keymap_new_from_buffer(c.context, text.data(), text.size(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                   XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return std::nullopt;
    return Keymap(std::move(keymap));
}

// Keys are scanned upward, so the lowest keycode wins when several carry the symbol. X keycode 38
// is returned as 30; the lower bound on the code keeps that subtraction from wrapping.
std::optional<std::uint32_t> Keymap::find(Keysym keysym, unsigned levels) const {
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap_.get());
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_.get()); code <= last && code >= evdevOffset; ++code) {
        const xkb_level_index_t count = xkb_keymap_num_levels_for_key(keymap_.get(), code, 0);
        for (xkb_level_index_t level = 0; level < count && level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            const int n = xkb_keymap_key_get_syms_by_level(keymap_.get(), code, 0, level, &syms);
            for (int i = 0; i < n; ++i)
                if (syms[i] == keysym) return code - evdevOffset;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> Keymap::unshiftedKey(Keysym keysym) const {
    if (auto code = find(keysym, 1)) return code;
    // Upper-case letters sit on the key of their lower case.
    const Keysym lower = xkb_keysym_to_lower(keysym);
    if (lower != keysym) return find(lower, 1);
    return std::nullopt;
}

std::optional<Keysym> Keymap::keysymFor(char32_t character) {
    auto keysym = common::keysymForCharacter(character);
    // Below 0x100 the table's answer stands; above it, a symbol xkbcommon knows by name replaces
    // the table's.
    if (!keysym || character < 0x100) return keysym;
    const xkb_keysym_t named = xkb_utf32_to_keysym(character);
    return named != XKB_KEY_NoSymbol ? named : *keysym;
}

bool Keymap::types(Keysym keysym) const {
    // mutter reaches the second level with Shift and the third with the AltGr key, when the
    // layout has one; nothing beyond.
    static constexpr Keysym levelThree = 0xfe03;  // ISO_Level3_Shift
    // A limit of 3 searches levels 0 to 2, a limit of 2 levels 0 and 1. The AltGr key itself must
    // be found at level 0.
    return find(keysym, find(levelThree, 1) ? 3 : 2).has_value();
}

}  // namespace tidewell::gnome
