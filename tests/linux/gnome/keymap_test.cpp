// The layout mutter types with: keys for key symbols (unshifted, as the X11 backend posts
// them) and which symbols it can type at all, on the standard layout and on one handed out.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

#include "linux/gnome/keymap.h"

namespace tidewell::gnome {
namespace {

TEST(Keymap, StandardLayoutKeysAreEvdevCodes) {
    const Keymap keymap = Keymap::standard();
    struct Case {
        Keysym keysym;
        std::uint32_t evdev;
    };
    // evdev: KEY_A 30, KEY_Z 44, KEY_1 2, KEY_ENTER 28, KEY_LEFTCTRL 29, KEY_LEFTSHIFT 42,
    // KEY_LEFTALT 56, KEY_LEFTMETA 125, KEY_F1 59, KEY_LEFT 105.
    const Case cases[] = {{XK_a, 30}, {XK_A, 30}, {XK_z, 44},         {XK_1, 2},          {XK_Return, 28},
                          {XK_Control_L, 29}, {XK_Shift_L, 42}, {XK_Alt_L, 56}, {XK_Super_L, 125},
                          {XK_F1, 59}, {XK_Left, 105}};
    for (const auto& c : cases) EXPECT_EQ(keymap.unshiftedKey(c.keysym), c.evdev) << std::hex << c.keysym;
    // A shifted symbol has no key of its own.
    EXPECT_EQ(keymap.unshiftedKey(XK_exclam), std::nullopt);
}

TEST(Keymap, TypesWhatTheLayoutHoldsAtAnyLevel) {
    const Keymap us = Keymap::standard();
    EXPECT_TRUE(us.types(XK_G));
    EXPECT_TRUE(us.types(XK_exclam));
    EXPECT_FALSE(us.types(XK_udiaeresis));
    EXPECT_FALSE(us.types(XK_eacute));
    EXPECT_TRUE(us.types(XK_EuroSign));  // evdev's euro key, in every pc105 layout
    EXPECT_FALSE(us.types(0x0101F600));  // an emoji

    // A German layout as a compositor hands it out: ü on its own key, € with AltGr.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    const xkb_rule_names names{"evdev", "pc105", "de", "", ""};
    xkb_keymap* german = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    ASSERT_NE(german, nullptr);
    char* text = xkb_keymap_get_as_string(german, XKB_KEYMAP_FORMAT_TEXT_V1);
    auto de = Keymap::fromText(text);
    std::free(text);
    xkb_keymap_unref(german);
    xkb_context_unref(context);
    ASSERT_TRUE(de.has_value());
    EXPECT_TRUE(de->types(XK_udiaeresis));
    EXPECT_TRUE(de->types(XK_EuroSign));
    EXPECT_FALSE(de->types(0x0101F600));
    EXPECT_EQ(de->unshiftedKey(XK_z), 21u);  // where US has y (KEY_Y)
    EXPECT_FALSE(Keymap::fromText("not a keymap").has_value());
}

TEST(Keymap, CharactersBecomeTheSymbolsLayoutsHold) {
    struct Case {
        char32_t character;
        std::optional<Keysym> keysym;
    };
    const Case cases[] = {
        {U'a', XK_a},          {U'ü', XK_udiaeresis}, {U'€', XK_EuroSign}, {U'α', XK_Greek_alpha},
        {U'😀', 0x0101F600},   {U'\n', XK_Return},    {U'\t', XK_Tab},     {0x01, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Keymap::keysymFor(c.character), c.keysym) << std::hex << static_cast<std::uint32_t>(c.character);
}

}  // namespace
}  // namespace tidewell::gnome
