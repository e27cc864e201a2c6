// Where the default layout (US) has key symbols: plain and shifted keys, the main row over the
// keypad, named keys; symbols only a third level or no key has are left without a stroke.
#include "linux/kde/input/layout_keys.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cstdlib>

namespace tidewell::testing {
namespace {

TEST(LayoutKeys, FindsPlainAndShiftedKeysOfTheLayoutAndNoneForTheRest) {
    // The layout xkbcommon compiles by default, whatever this machine's environment says.
    for (const char* name : {"XKB_DEFAULT_RULES", "XKB_DEFAULT_MODEL", "XKB_DEFAULT_LAYOUT", "XKB_DEFAULT_VARIANT",
                             "XKB_DEFAULT_OPTIONS"})
        ::unsetenv(name);
    const kde::LayoutKeys keys;
    ASSERT_TRUE(keys.compiled());
    struct Case {
        common::Keysym keysym;
        std::uint32_t code;
        bool shift;
    } cases[] = {
        {XK_a, KEY_A, false},          {XK_A, KEY_A, true},
        {XK_1, KEY_1, false},          {XK_exclam, KEY_1, true},
        {XK_comma, KEY_COMMA, false},  {XK_space, KEY_SPACE, false},
        {XK_Return, KEY_ENTER, false}, {XK_Control_L, KEY_LEFTCTRL, false},
        {XK_Super_L, KEY_LEFTMETA, false}, {XF86XK_AudioRaiseVolume, KEY_VOLUMEUP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        auto stroke = keys.strokeFor(c.keysym);
        ASSERT_TRUE(stroke);
        EXPECT_EQ(stroke->code, c.code);
        EXPECT_EQ(stroke->shift, c.shift);
    }
    // The Unicode form of a named symbol finds the same key.
    EXPECT_EQ(keys.strokeFor(0x010020ACu).has_value(), keys.strokeFor(XK_EuroSign).has_value());
    for (common::Keysym missing : {common::Keysym{XK_udiaeresis}, common::Keysym{XK_ssharp}, common::Keysym{0x0101F600u}})
        EXPECT_FALSE(keys.strokeFor(missing)) << missing;
}

}  // namespace
}  // namespace tidewell::testing
