/*
 * Checks that qrBlocks draws two module rows per text line, plain or coloured, asking a callback
 * which modules are dark.
 */
#include "core/console/qr_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tidewell {
namespace {

// Reading the first two rows by column gives both dark “█”, bottom only “▄”, top only “▀” and
// neither a space.
TEST(QrBlocks, PairsModuleRowsIntoHalfBlocks) {
    // Rows (1 = dark):  1 0 1 0
    //                   1 1 0 0
    //                   0 1 0 1   (odd count: the last line has an empty bottom half)
    const std::vector<std::vector<int>> grid = {{1, 0, 1, 0}, {1, 1, 0, 0}, {0, 1, 0, 1}, {0, 0, 0, 0}};
    auto dark = [&](int x, int y) { return y < 3 && grid[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == 1; };
    const auto plain = qrBlocks(4, dark, false);
    EXPECT_EQ(plain, (std::vector<std::string>{"█▄▀ ", " ▀ ▀"}));

    const auto odd = qrBlocks(3, [&](int x, int y) { return grid[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == 1; }, false);
    EXPECT_EQ(odd, (std::vector<std::string>{"█▄▀", " ▀ "}));

    const auto coloured = qrBlocks(4, dark, true);
    ASSERT_EQ(coloured.size(), 2u);
    // Colour wraps the line in black on white and resets it at the end.
    EXPECT_EQ(coloured[0], "\x1b[30;47m█▄▀ \x1b[0m");
}

}  // namespace
}  // namespace tidewell
