#include "core/console/revoke_choice.h"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

TEST(RevokeChoice, TakesAllANumberOrAName) {
    using Entries = std::vector<std::size_t>;
    const std::vector<std::string> names{"Pad", "Ann’s phone", "Pad", "7", "Tab\tlet"};
    struct Case {
        const char* argument;
        Entries chosen;
    };
    const Case cases[] = {
        {"all", {0, 1, 2, 3, 4}},
        {"ALL", {0, 1, 2, 3, 4}},
        {"1", {0}},
        {"5", {4}},
        {"2", {1}},
        {"0", {}},
        {"6", {}},
        {"7", {3}},  // past the count: the device called "7"
        {"+1", {}},
        {"01", {0}},
        {"Ann’s phone", {1}},
        {"Pad", {0, 2}},   // two of that name: the caller asks for a number
        {"Tab\\tlet", {4}},  // as printed
        {"Tab\tlet", {4}},   // as stored
        {"pad", {}},
        {"999999999999999999999999", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(revokeChoice(c.argument, names).entries, c.chosen) << c.argument;
    EXPECT_TRUE(revokeChoice("All", names).all);
    EXPECT_FALSE(revokeChoice("Pad", names).all);
    EXPECT_EQ(revokeChoice("all", {}), (RevokeChoice{{}, true}));
    EXPECT_EQ(revokeChoice("1", {}), RevokeChoice{});
}

}  // namespace
}  // namespace tidewell
