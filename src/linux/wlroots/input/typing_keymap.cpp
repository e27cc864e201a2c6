#include "linux/wlroots/input/typing_keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace tidewell::wlroots {
namespace {

// XKB key codes are evdev codes plus 8.
constexpr std::uint32_t evdevOffset = 8;
constexpr std::uint16_t deviceCodes = 128;

struct Reference {
    std::uint32_t code = 0;  // evdev
    Keysym shifted = 0;
};

// Where the reference layout puts each symbol on its first level, and what Shift gives there.
std::map<Keysym, Reference> referenceLayout(xkb_context* context) {
    std::map<Keysym, Reference> found;
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return found;
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap); ++key) {
        if (key < evdevOffset || key > TypingKeymap::lastKeycode) continue;
        const xkb_keysym_t* syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap, key, 0, 0, &syms) != 1) continue;
        Reference reference{key - evdevOffset, 0};
        const xkb_keysym_t* shifted = nullptr;
        if (xkb_keymap_num_levels_for_key(keymap, key, 0) > 1 &&
            xkb_keymap_key_get_syms_by_level(keymap, key, 0, 1, &shifted) == 1 && shifted[0] != syms[0])
            reference.shifted = shifted[0];
        found.try_emplace(syms[0], reference);  // the lowest code wins, as in the layout
    }
    xkb_keymap_unref(keymap);
    return found;
}

std::string keysymName(Keysym keysym) {
    char name[64];
    if (xkb_keysym_get_name(keysym, name, sizeof name) < 0) return "NoSymbol";
    return name;
}

bool isLetterPair(Keysym base, Keysym shifted) {
    return shifted != 0 && xkb_keysym_to_upper(base) == shifted && xkb_keysym_to_lower(shifted) == base;
}

// The real modifier each modifier symbol sets, as in the usual PC layouts.
const char* modifierOf(Keysym keysym) {
    switch (keysym) {
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R: return "Shift";
    case XKB_KEY_Caps_Lock: return "Lock";
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R: return "Control";
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R: return "Mod1";
    case XKB_KEY_Num_Lock: return "Mod2";
    case XKB_KEY_Super_L:
    case XKB_KEY_Super_R: return "Mod4";
    default: return nullptr;
    }
}

}  // namespace

TypingKeymap::TypingKeymap(const std::vector<Keysym>& alsoKeys) : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    if (!context_) return;
    std::vector<Keysym> wanted;
    for (std::uint16_t device = 0; device < deviceCodes; ++device)
        if (auto keysym = common::keysymForKey(device)) wanted.push_back(*keysym);
    wanted.insert(wanted.end(), alsoKeys.begin(), alsoKeys.end());

    const auto reference = referenceLayout(context_);
    std::set<std::uint32_t> used;
    std::vector<Keysym> unplaced;
    for (Keysym keysym : wanted) {
        // Two device codes with one symbol share the key.
        if (keyFor(keysym) || std::find(unplaced.begin(), unplaced.end(), keysym) != unplaced.end()) continue;
        auto at = reference.find(keysym);
        if (at == reference.end() || used.contains(at->second.code)) {
            unplaced.push_back(keysym);
            continue;
        }
        keys_.push_back({at->second.code, keysym, at->second.shifted});
        used.insert(at->second.code);
    }
    std::vector<std::uint32_t> free;
    for (std::uint32_t code = 1; code + evdevOffset <= lastKeycode; ++code)
        if (!used.contains(code)) free.push_back(code);
    auto next = free.begin();
    for (Keysym keysym : unplaced)
        if (next != free.end()) keys_.push_back({*next++, keysym, 0});
    spare_.assign(next, free.end());
    for (std::uint16_t device = 0; device < deviceCodes; ++device)
        if (auto keysym = common::keysymForKey(device))
            if (auto code = keyFor(*keysym)) deviceKeys_[device] = *code;
    compile();
}

std::optional<std::uint32_t> TypingKeymap::keyFor(Keysym keysym) const {
    for (const auto& key : keys_)
        if (key.base == keysym) return key.code;
    return std::nullopt;
}

TypingKeymap::~TypingKeymap() {
    if (compiled_) xkb_keymap_unref(compiled_);
    if (context_) xkb_context_unref(context_);
}

std::optional<std::uint32_t> TypingKeymap::keyForDevice(std::uint16_t deviceCode) const {
    auto found = deviceKeys_.find(deviceCode);
    if (found == deviceKeys_.end()) return std::nullopt;
    return found->second;
}

bool TypingKeymap::onDeviceKey(Keysym keysym) const {
    return std::any_of(keys_.begin(), keys_.end(),
                       [&](const Key& k) { return k.base == keysym || k.shifted == keysym; });
}

std::optional<KeyStroke> TypingKeymap::strokeFor(Keysym keysym) const {
    for (const auto& key : keys_)
        if (key.base == keysym) return KeyStroke{key.code, false};
    for (const auto& key : keys_)
        if (key.shifted == keysym) return KeyStroke{key.code, true};
    auto extra = extras_.find(keysym);
    if (extra == extras_.end()) return std::nullopt;
    return KeyStroke{extra->second, false};
}

std::size_t TypingKeymap::prepare(const std::vector<Keysym>& symbols, std::size_t from, bool& changed) {
    changed = false;
    std::set<Keysym> needed;
    std::size_t end = from;
    for (; end < symbols.size(); ++end) {
        const Keysym keysym = symbols[end];
        if (onDeviceKey(keysym) || needed.contains(keysym)) continue;
        if (needed.size() == spare_.size()) break;
        needed.insert(keysym);
    }
    std::vector<Keysym> missing;
    for (Keysym keysym : needed)
        if (!extras_.contains(keysym)) missing.push_back(keysym);
    if (missing.empty()) return end;

    std::set<std::uint32_t> taken;
    for (const auto& [keysym, code] : extras_) taken.insert(code);
    std::vector<std::uint32_t> available;
    for (std::uint32_t code : spare_)
        if (!taken.contains(code)) available.push_back(code);
    // Old characters keep their keys while there is room, so typing them again needs no upload.
    for (auto it = extras_.begin(); available.size() < missing.size() && it != extras_.end();) {
        if (needed.contains(it->first)) {
            ++it;
            continue;
        }
        available.push_back(it->second);
        it = extras_.erase(it);
    }
    for (std::size_t i = 0; i < missing.size(); ++i) extras_[missing[i]] = available[i];
    changed = true;
    compile();
    return end;
}

// Types and compatibility come from the standard sets; xkbcommon resolves them here, so the
// compositor and its clients get one self-contained keymap.
std::string TypingKeymap::source() const {
    std::string keycodes = "  xkb_keycodes \"tidewell\" {\n    minimum = 8;\n    maximum = 255;\n";
    std::string symbols = "  xkb_symbols \"tidewell\" {\n    name[Group1] = \"Tidewell\";\n";
    std::map<std::string, std::vector<std::string>> modifiers;
    auto add = [&](std::uint32_t code, Keysym base, Keysym shifted) {
        const std::string name = "<K" + std::to_string(code + evdevOffset) + ">";
        keycodes += "    " + name + " = " + std::to_string(code + evdevOffset) + ";\n";
        const char* type = shifted == 0 ? "ONE_LEVEL" : isLetterPair(base, shifted) ? "ALPHABETIC" : "TWO_LEVEL";
        symbols += "    key " + name + " { type = \"" + type + "\", symbols[Group1] = [ " + keysymName(base);
        if (shifted != 0) symbols += ", " + keysymName(shifted);
        symbols += " ] };\n";
        if (const char* modifier = modifierOf(base)) modifiers[modifier].push_back(name);
    };
    for (const auto& key : keys_) add(key.code, key.base, key.shifted);
    for (const auto& [keysym, code] : extras_) add(code, keysym, 0);
    for (const auto& [modifier, keys] : modifiers) {
        symbols += "    modifier_map " + modifier + " { ";
        for (std::size_t i = 0; i < keys.size(); ++i) symbols += (i ? ", " : "") + keys[i];
        symbols += " };\n";
    }
    keycodes += "  };\n";
    symbols += "  };\n";
    return "xkb_keymap {\n" + keycodes + "  xkb_types \"tidewell\" { include \"complete\" };\n" +
           "  xkb_compatibility \"tidewell\" { include \"complete\" };\n" + symbols + "};\n";
}

void TypingKeymap::compile() {
    if (compiled_) xkb_keymap_unref(compiled_);
    compiled_ = nullptr;
    text_.clear();
    if (!context_) return;
    const std::string text = source();
    compiled_ = xkb_keymap_new_from_string(context_, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                           XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!compiled_) return;
    if (char* resolved = xkb_keymap_get_as_string(compiled_, XKB_KEYMAP_FORMAT_TEXT_V1)) {
        text_ = resolved;
        std::free(resolved);
    }
}

}  // namespace tidewell::wlroots
