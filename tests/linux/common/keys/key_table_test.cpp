/*
 * The key table is checked in both directions, from key code to X11 symbol and back, and then the
 * separate mapping from characters to symbols. Fixed examples pin down known pairs, while a sweep
 * over the codes 0 to 127 checks that the two directions agree.
 */
#include <gtest/gtest.h>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <set>

#include "linux/common/keys/key_table.h"

namespace tidewell::common {
namespace {

TEST(KeyTable, NamedKeysMapToTheirSymbols) {
    struct Case {
        std::uint16_t code;
        Keysym keysym;
    };
    // Code 0x00 is a real key, the letter a, so zero cannot serve as a mark for an unmapped code.
    const Case cases[] = {{0x00, XK_a},         {0x0C, XK_q},          {0x12, XK_1},        {0x1D, XK_0},
                          {0x24, XK_Return},    {0x30, XK_Tab},        {0x31, XK_space},    {0x33, XK_BackSpace},
                          {0x35, XK_Escape},    {0x75, XK_Delete},     {0x7B, XK_Left},     {0x7E, XK_Up},
                          {0x7A, XK_F1},        {0x6F, XK_F12},        {0x74, XK_Prior},    {0x79, XK_Next},
                          {0x37, XK_Control_L}, {0x3A, XK_Alt_L},      {0x3B, XK_Super_L},  {0x38, XK_Shift_L},
                          {0x4C, XK_KP_Enter},  {0x52, XK_KP_0},       {0x48, XF86XK_AudioRaiseVolume}};
    for (const auto& c : cases) EXPECT_EQ(keysymForKey(c.code), c.keysym) << "code " << c.code;
}

TEST(KeyTable, EveryMappedCodeComesBackFromItsSymbol) {
    std::set<Keysym> seen;
    int mapped = 0;
    for (std::uint16_t code = 0; code < 128; ++code) {
        auto keysym = keysymForKey(code);
        if (!keysym) continue;
        ++mapped;
        // A symbol shared by two codes could lead back to only one of them, so the way back would
        // be wrong for the other.
        EXPECT_TRUE(seen.insert(*keysym).second) << "two codes share symbol " << *keysym;
        EXPECT_EQ(keyForKeysym(*keysym), code);
    }
    // Unmapped codes are skipped above, so without this count an empty table would pass.
    EXPECT_GT(mapped, 100);
    for (std::uint16_t code : {0x34, 0x3F, 0x42, 0x7F, 0x80, 0xFFFF}) EXPECT_FALSE(keysymForKey(code)) << code;
    EXPECT_EQ(keyForKeysym(XK_S), 0x01);
    EXPECT_FALSE(keyForKeysym(XK_Hyper_L));
}

TEST(KeyTable, CharactersTypeAsLatin1OrUnicodeSymbols) {
    struct Case {
        char32_t character;
        std::optional<Keysym> keysym;
    };
    // Latin-1 characters use their own code point as symbol, so ü is 0xFC. Others add 0x01000000:
    // € is U+20AC and gives 0x010020AC. Newline and tab become the named keys, while other control
    // characters and the lone surrogate 0xD800 have no symbol.
    const Case cases[] = {{U'a', XK_a},           {U'~', XK_asciitilde}, {U'ü', XK_udiaeresis},
                          {U'ß', XK_ssharp},      {U'€', 0x010020AC},    {U'😀', 0x0101F600},
                          {U'\n', XK_Return},     {U'\t', XK_Tab},       {0x07, std::nullopt},
                          {0x85, std::nullopt},   {0xD800, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(keysymForCharacter(c.character), c.keysym) << std::hex << static_cast<std::uint32_t>(c.character);
}

}  // namespace
}  // namespace tidewell::common
