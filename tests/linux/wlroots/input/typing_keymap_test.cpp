// The virtual keyboard's keymap read back through xkbcommon, as the compositor and its clients
// read it: device keys at their usual evdev codes with the shifted symbols of a US layout, and
// typed characters given keys of their own without the keymap growing without end.
#include "linux/wlroots/input/typing_keymap.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <set>

namespace tidewell::wlroots {
namespace {

// What a client with the uploaded keymap reads for a key at a shift level.
Keysym readBack(const std::string& text, std::uint32_t evdev, bool shifted) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
    xkb_keymap* keymap = xkb_keymap_new_from_string(context, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
    Keysym keysym = 0;
    if (keymap) {
        xkb_state* state = xkb_state_new(keymap);
        if (shifted)
            xkb_state_update_mask(state, 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT), 0, 0, 0, 0, 0);
        keysym = xkb_state_key_get_one_sym(state, evdev + 8);
        xkb_state_unref(state);
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    return keysym;
}

TEST(TypingKeymap, DeviceKeysSitAtTheirEvdevCodesWithTheirShiftedSymbols) {
    TypingKeymap keymap;
    ASSERT_FALSE(keymap.text().empty());
    struct Case {
        std::uint16_t device;
        std::uint32_t evdev;
        Keysym base;
        Keysym shifted;
    };
    const Case cases[] = {
        {0x00, KEY_A, XKB_KEY_a, XKB_KEY_A},
        {0x12, KEY_1, XKB_KEY_1, XKB_KEY_exclam},
        {0x18, KEY_EQUAL, XKB_KEY_equal, XKB_KEY_plus},
        {0x24, KEY_ENTER, XKB_KEY_Return, XKB_KEY_Return},
        {0x37, KEY_LEFTCTRL, XKB_KEY_Control_L, XKB_KEY_Control_L},  // Command
        {0x3B, KEY_LEFTMETA, XKB_KEY_Super_L, XKB_KEY_Super_L},      // Control
        {0x3A, KEY_LEFTALT, XKB_KEY_Alt_L, XKB_KEY_Meta_L},           // Option, as on a US PC
        {0x7B, KEY_LEFT, XKB_KEY_Left, XKB_KEY_Left},
        {0x48, KEY_VOLUMEUP, XKB_KEY_XF86AudioRaiseVolume, XKB_KEY_XF86AudioRaiseVolume},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        auto code = keymap.keyForDevice(c.device);
        ASSERT_TRUE(code);
        EXPECT_EQ(*code, c.evdev);
        EXPECT_EQ(readBack(keymap.text(), *code, false), c.base);
        EXPECT_EQ(readBack(keymap.text(), *code, true), c.shifted);
    }
    EXPECT_FALSE(keymap.keyForDevice(0x3F));  // Function never reaches the system
    EXPECT_FALSE(keymap.keyForDevice(200));
    // A symbol the US layout lacks still gets a key of its own: section sign.
    auto section = keymap.keyForDevice(0x0A);
    ASSERT_TRUE(section);
    EXPECT_EQ(readBack(keymap.text(), *section, false), XKB_KEY_section);
}

TEST(TypingKeymap, ModifierKeysSetTheirModifiers) {
    TypingKeymap keymap;
    xkb_state* state = xkb_state_new(keymap.compiled());
    struct Case {
        std::uint16_t device;
        const char* modifier;
    };
    for (const Case& c : {Case{0x37, XKB_MOD_NAME_CTRL}, Case{0x38, XKB_MOD_NAME_SHIFT},
                          Case{0x3A, XKB_MOD_NAME_ALT}, Case{0x3B, XKB_MOD_NAME_LOGO}}) {
        SCOPED_TRACE(c.modifier);
        const std::uint32_t code = *keymap.keyForDevice(c.device) + 8;
        xkb_state_update_key(state, code, XKB_KEY_DOWN);
        EXPECT_EQ(xkb_state_mod_name_is_active(state, c.modifier, XKB_STATE_MODS_DEPRESSED), 1);
        xkb_state_update_key(state, code, XKB_KEY_UP);
        EXPECT_EQ(xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED), 0u);
    }
    xkb_state_unref(state);
}

TEST(TypingKeymap, TypedCharactersGetKeysThatReadBackAsThemselves) {
    TypingKeymap keymap;
    // "Grüße €, 😀": G and the comma are on device keys, the rest need keys of their own.
    const std::vector<Keysym> text = {XKB_KEY_G,     XKB_KEY_r,     XKB_KEY_udiaeresis, XKB_KEY_ssharp,
                                      XKB_KEY_e,     XKB_KEY_space, 0x10020AC,          XKB_KEY_comma,
                                      XKB_KEY_space, 0x101F600};
    EXPECT_EQ(keymap.strokeFor(XKB_KEY_G), (KeyStroke{KEY_G, true}));
    EXPECT_FALSE(keymap.strokeFor(0x101F600));
    bool changed = false;
    EXPECT_EQ(keymap.prepare(text, 0, changed), text.size());
    EXPECT_TRUE(changed);
    for (Keysym keysym : text) {
        auto stroke = keymap.strokeFor(keysym);
        ASSERT_TRUE(stroke) << keysym;
        EXPECT_EQ(readBack(keymap.text(), stroke->code, stroke->shifted), keysym);
    }
    // Nothing new: no upload.
    EXPECT_EQ(keymap.prepare(text, 0, changed), text.size());
    EXPECT_FALSE(changed);
}

TEST(TypingKeymap, MoreCharactersThanRoomAreTypedInRunsAndOldOnesMakeWay) {
    TypingKeymap keymap;
    const std::size_t room = keymap.spareCapacity();
    ASSERT_GT(room, 50u);
    ASSERT_LT(room, 200u);
    std::vector<Keysym> text;
    for (std::size_t i = 0; i < room + 10; ++i) text.push_back(0x1000000 + 0x4E00 + static_cast<Keysym>(i));
    bool changed = false;
    const std::size_t firstRun = keymap.prepare(text, 0, changed);
    EXPECT_EQ(firstRun, room);
    EXPECT_TRUE(keymap.strokeFor(text[0]));
    const std::size_t secondRun = keymap.prepare(text, firstRun, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(secondRun, text.size());
    std::set<std::uint32_t> codes;
    for (std::size_t i = firstRun; i < text.size(); ++i) {
        auto stroke = keymap.strokeFor(text[i]);
        ASSERT_TRUE(stroke);
        EXPECT_LE(stroke->code + 8, TypingKeymap::lastKeycode);
        EXPECT_EQ(readBack(keymap.text(), stroke->code, false), text[i]);
        codes.insert(stroke->code);
    }
    EXPECT_EQ(codes.size(), text.size() - firstRun);
    // Only as many as were needed made way; the rest of the first run kept their keys.
    EXPECT_TRUE(keymap.strokeFor(text[firstRun - 1]));
    EXPECT_FALSE(keymap.strokeFor(text[0]));
    // The device keys never move.
    EXPECT_EQ(keymap.keyForDevice(0x00), std::optional<std::uint32_t>(KEY_A));
}

}  // namespace
}  // namespace tidewell::wlroots
