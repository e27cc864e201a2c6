/*
 * Feeds parseKeyBinding shortcut texts in GTK's and Qt's spelling and compares each result with
 * the expected key and modifier bits, or with no value where the text gives no usable shortcut.
 */
#include <gtest/gtest.h>

#include "linux/common/atspi/key_binding.h"

namespace tidewell::common {
namespace {

// Meta+B gives 12: 4 for Control plus 8 for no Command. Where semicolons divide the text, the last
// part counts, and an empty one gives nothing.
TEST(KeyBinding, GtkAndQtFormsGiveTheDeviceKeyAndModifiers) {
    struct Case {
        const char* binding;
        std::optional<MenuKey> key;
    };
    // Modifier values: bit 0 Shift, 1 Option (Alt), 2 Control (Super), 3 no Command (no Ctrl).
    const Case cases[] = {
        {"<Control>s", MenuKey{0x01, 0}},
        {"<Primary><Shift>n", MenuKey{0x2D, 1}},
        {"N;<Alt>f:n;<Control>n", MenuKey{0x2D, 0}},
        {"Q;<Alt>f:q;", std::nullopt},
        {"Ctrl+Q", MenuKey{0x0C, 0}},
        {"Ctrl+Shift+S", MenuKey{0x01, 1}},
        {"Ctrl+Alt+G", MenuKey{0x05, 2}},
        {"Meta+B", MenuKey{0x0B, 12}},
        {"<Super>b", MenuKey{0x0B, 12}},
        {"F5", MenuKey{0x60, 8}},
        {"Ctrl+PgDown", MenuKey{0x79, 0}},
        {"Del", MenuKey{0x75, 8}},
        {"<Control>Delete", MenuKey{0x75, 0}},
        {"Ctrl+,", MenuKey{0x2B, 0}},
        {"Ctrl++", std::nullopt},
        {"<Hyper>x", std::nullopt},
        {"Fn+X", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseKeyBinding(c.binding), c.key) << c.binding;
}

}  // namespace
}  // namespace tidewell::common
