#include "linux/common/keys/key_table.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>

namespace tidewell::common {
namespace {

// Indexed by the device's key code; 0 where the Mac keyboard has no key.
constexpr std::array<Keysym, 128> keysyms = [] {
    std::array<Keysym, 128> k{};
    // Letters and digits of the ANSI layout, by position code.
    k[0x00] = XK_a; k[0x01] = XK_s; k[0x02] = XK_d; k[0x03] = XK_f; k[0x04] = XK_h; k[0x05] = XK_g;
    k[0x06] = XK_z; k[0x07] = XK_x; k[0x08] = XK_c; k[0x09] = XK_v; k[0x0A] = XK_section;
    k[0x0B] = XK_b; k[0x0C] = XK_q; k[0x0D] = XK_w; k[0x0E] = XK_e; k[0x0F] = XK_r; k[0x10] = XK_y;
    k[0x11] = XK_t; k[0x12] = XK_1; k[0x13] = XK_2; k[0x14] = XK_3; k[0x15] = XK_4; k[0x16] = XK_6;
    k[0x17] = XK_5; k[0x18] = XK_equal; k[0x19] = XK_9; k[0x1A] = XK_7; k[0x1B] = XK_minus;
    k[0x1C] = XK_8; k[0x1D] = XK_0; k[0x1E] = XK_bracketright; k[0x1F] = XK_o; k[0x20] = XK_u;
    k[0x21] = XK_bracketleft; k[0x22] = XK_i; k[0x23] = XK_p; k[0x24] = XK_Return; k[0x25] = XK_l;
    k[0x26] = XK_j; k[0x27] = XK_apostrophe; k[0x28] = XK_k; k[0x29] = XK_semicolon;
    k[0x2A] = XK_backslash; k[0x2B] = XK_comma; k[0x2C] = XK_slash; k[0x2D] = XK_n; k[0x2E] = XK_m;
    k[0x2F] = XK_period; k[0x30] = XK_Tab; k[0x31] = XK_space; k[0x32] = XK_grave;
    k[0x33] = XK_BackSpace; k[0x35] = XK_Escape;
    // Modifiers, mapped as the host maps them.
    k[0x36] = XK_Control_R; k[0x37] = XK_Control_L; k[0x38] = XK_Shift_L; k[0x39] = XK_Caps_Lock;
    k[0x3A] = XK_Alt_L; k[0x3B] = XK_Super_L; k[0x3C] = XK_Shift_R; k[0x3D] = XK_Alt_R;
    k[0x3E] = XK_Super_R;
    // 0x3F is the Function key, which never reaches the system.
    k[0x40] = XK_F17; k[0x41] = XK_KP_Decimal; k[0x43] = XK_KP_Multiply; k[0x45] = XK_KP_Add;
    k[0x47] = XK_Num_Lock;  // Clear sits where PC keypads have Num Lock
    k[0x48] = XF86XK_AudioRaiseVolume; k[0x49] = XF86XK_AudioLowerVolume; k[0x4A] = XF86XK_AudioMute;
    k[0x4B] = XK_KP_Divide; k[0x4C] = XK_KP_Enter; k[0x4E] = XK_KP_Subtract; k[0x4F] = XK_F18;
    k[0x50] = XK_F19; k[0x51] = XK_KP_Equal; k[0x52] = XK_KP_0; k[0x53] = XK_KP_1; k[0x54] = XK_KP_2;
    k[0x55] = XK_KP_3; k[0x56] = XK_KP_4; k[0x57] = XK_KP_5; k[0x58] = XK_KP_6; k[0x59] = XK_KP_7;
    k[0x5A] = XK_F20; k[0x5B] = XK_KP_8; k[0x5C] = XK_KP_9;
    // Japanese keyboard keys.
    k[0x5D] = XK_yen; k[0x5E] = XK_underscore; k[0x5F] = XK_KP_Separator;
    k[0x66] = XK_Eisu_toggle; k[0x68] = XK_Hiragana_Katakana;
    // Function and navigation keys.
    k[0x60] = XK_F5; k[0x61] = XK_F6; k[0x62] = XK_F7; k[0x63] = XK_F3; k[0x64] = XK_F8;
    k[0x65] = XK_F9; k[0x67] = XK_F11; k[0x69] = XK_F13; k[0x6A] = XK_F16; k[0x6B] = XK_F14;
    k[0x6D] = XK_F10; k[0x6E] = XK_Menu; k[0x6F] = XK_F12; k[0x71] = XK_F15;
    k[0x72] = XK_Insert;  // Help sits where PC keyboards have Insert
    k[0x73] = XK_Home; k[0x74] = XK_Prior; k[0x75] = XK_Delete; k[0x76] = XK_F4; k[0x77] = XK_End;
    k[0x78] = XK_F2; k[0x79] = XK_Next; k[0x7A] = XK_F1; k[0x7B] = XK_Left; k[0x7C] = XK_Right;
    k[0x7D] = XK_Down; k[0x7E] = XK_Up;
    return k;
}();

Keysym lowerCase(Keysym keysym) {
    if (keysym >= XK_A && keysym <= XK_Z) return keysym + (XK_a - XK_A);
    return keysym;
}

}  // namespace

std::optional<Keysym> keysymForKey(std::uint16_t code) {
    if (code >= keysyms.size() || keysyms[code] == 0) return std::nullopt;
    return keysyms[code];
}

std::optional<std::uint16_t> keyForKeysym(Keysym keysym) {
    keysym = lowerCase(keysym);
    // Keys that several X symbols stand for on PC keyboards.
    if (keysym == XK_ISO_Left_Tab) keysym = XK_Tab;
    if (keysym == XK_KP_Delete) keysym = XK_Delete;
    for (std::uint16_t code = 0; code < keysyms.size(); ++code)
        if (keysyms[code] == keysym) return code;
    return std::nullopt;
}

std::optional<Keysym> keysymForCharacter(char32_t character) {
    switch (character) {
    case U'\n':
    case U'\r': return XK_Return;
    case U'\t': return XK_Tab;
    case U'\b': return XK_BackSpace;
    case 0x1B: return XK_Escape;
    case 0x7F: return XK_Delete;
    default: break;
    }
    if (character < 0x20 || (character >= 0x80 && character < 0xA0)) return std::nullopt;
    if (character > 0x10FFFF || (character >= 0xD800 && character < 0xE000)) return std::nullopt;
    // Latin-1 characters are their own key symbols; everything else has a Unicode key symbol.
    if (character < 0x100) return static_cast<Keysym>(character);
    return 0x01000000u | static_cast<Keysym>(character);
}

std::vector<Keysym> keysymsForText(const std::u16string& text) {
    std::vector<Keysym> keysyms;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t character = text[i];
        if (character >= 0xD800 && character < 0xDC00 && i + 1 < text.size()) {
            const char32_t low = text[i + 1];
            if (low >= 0xDC00 && low < 0xE000) {
                character = 0x10000 + ((character - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (auto keysym = keysymForCharacter(character)) keysyms.push_back(*keysym);
    }
    return keysyms;
}

// Command -> Control, Shift -> Shift, Option -> Alt, Control -> Super.
const std::array<ModifierKey, 4> modifierKeys = {{{eventFlag::command, XK_Control_L},
                                                  {eventFlag::shift, XK_Shift_L},
                                                  {eventFlag::alternate, XK_Alt_L},
                                                  {eventFlag::control, XK_Super_L}}};

void forModifiers(std::uint64_t flags, bool down, const std::function<void(Keysym)>& each) {
    auto held = [&](const ModifierKey& modifier) {
        if (flags & modifier.flag) each(modifier.keysym);
    };
    if (down) {
        std::for_each(modifierKeys.begin(), modifierKeys.end(), held);
    } else {
        std::for_each(modifierKeys.rbegin(), modifierKeys.rend(), held);
    }
}

Keysym mediaKeysym(MediaKey key) {
    switch (key) {
    case MediaKey::soundUp: return XF86XK_AudioRaiseVolume;
    case MediaKey::soundDown: return XF86XK_AudioLowerVolume;
    case MediaKey::mute: return XF86XK_AudioMute;
    case MediaKey::play: return XF86XK_AudioPlay;
    case MediaKey::next: return XF86XK_AudioNext;
    case MediaKey::previous: return XF86XK_AudioPrev;
    }
    return XF86XK_AudioPlay;
}

}  // namespace tidewell::common
