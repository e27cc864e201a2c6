/*
 * Checks identifiers as text: parsing takes hex digits of either case and writing gives upper
 * case, so both spellings compare equal; text of the wrong shape yields no value.
 */
#include "core/protocol/uuid.h"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

TEST(Uuid, WritesUpperCaseAndReadsEitherCase) {
    const auto lower = Uuid::parse("0000abcd-0000-0000-0000-00000000002a");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->string(), "0000ABCD-0000-0000-0000-00000000002A");
    EXPECT_EQ(Uuid::parse(lower->string()), lower);
}

TEST(Uuid, RejectsMalformedText) {
    // The third has all 36 characters but a digit where the first hyphen belongs.
    for (const char* text : {"", "0000abcd-0000-0000-0000-00000000002", "0000abcd00000-0000-0000-00000000002a",
                             "0000abcd-0000-0000-0000-00000000002g", "{0000abcd-0000-0000-0000-0000000002a}"}) {
        EXPECT_FALSE(Uuid::parse(text)) << text;
    }
}

TEST(Uuid, RandomIdsAreVersionFourAndDistinct) {
    const Uuid a = Uuid::random();
    const Uuid b = Uuid::random();
    EXPECT_NE(a, b);
    // Index 14 opens the third group (8 + 1 + 4 + 1 characters precede it), where the version
    // digit stands.
    EXPECT_EQ(a.string()[14], '4');
}

}  // namespace
}  // namespace tidewell
