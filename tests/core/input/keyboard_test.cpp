#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fakes/fake_input_platform.h"

namespace tidewell::testing {
namespace {

struct MaskCase {
    std::int64_t mask;
    std::uint64_t flags;
};
void PrintTo(const MaskCase& c, std::ostream* os) { *os << "mask " << c.mask; }

class KeyModifiers : public ::testing::TestWithParam<MaskCase> {};

TEST_P(KeyModifiers, SetTheSameFlagsOnDownAndUp) {
    FakeInputPlatform fake;
    fake.makeInput()->key(12, GetParam().mask);
    EXPECT_EQ(fake.events.posted, (std::vector<PostedEvent>{KeyEvent{12, true, GetParam().flags, {}},
                                                            KeyEvent{12, false, GetParam().flags, {}}}));
}

INSTANTIATE_TEST_SUITE_P(Input, KeyModifiers,
                         ::testing::Values(MaskCase{0, 0}, MaskCase{15, 0x1E0000},
                                           MaskCase{1, eventFlag::command},
                                           MaskCase{3, eventFlag::command | eventFlag::shift},
                                           MaskCase{4, eventFlag::alternate}, MaskCase{8, eventFlag::control},
                                           MaskCase{16, 0}, MaskCase{-1, 0x1E0000}));

TEST(InputKey, AcceptsCodesUpTo127Only) {
    FakeInputPlatform fake;
    auto input = fake.makeInput();
    input->key(128, 0);
    input->key(0xFFFF, 1);
    EXPECT_TRUE(fake.events.posted.empty());
    input->key(127, 0);
    EXPECT_EQ(fake.events.only<KeyEvent>().size(), 2u);
}

// Runs of UTF-16 units per key pair, checking that each pair is a down and an up with the same
// text, key code 0 and no flags.
std::vector<std::u16string> typedRuns(const std::string& text) {
    FakeInputPlatform fake;
    fake.makeInput()->type(text);
    const auto keys = fake.events.only<KeyEvent>();
    EXPECT_EQ(keys.size(), fake.events.posted.size());
    EXPECT_EQ(keys.size() % 2, 0u);
    std::vector<std::u16string> runs;
    for (std::size_t i = 0; i + 1 < keys.size(); i += 2) {
        EXPECT_EQ(keys[i], (KeyEvent{0, true, 0, keys[i].text}));
        EXPECT_EQ(keys[i + 1], (KeyEvent{0, false, 0, keys[i].text}));
        runs.push_back(keys[i].text);
    }
    return runs;
}

std::vector<std::size_t> lengths(const std::vector<std::u16string>& runs) {
    std::vector<std::size_t> out;
    for (const auto& run : runs) out.push_back(run.size());
    return out;
}

std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

struct TypingCase {
    const char* name;
    std::string text;
    std::vector<std::size_t> runLengths;
};
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class Typing : public ::testing::TestWithParam<TypingCase> {};

TEST_P(Typing, CutsTextIntoRunsOfAtMostTwentyUnits) {
    EXPECT_EQ(lengths(typedRuns(GetParam().text)), GetParam().runLengths);
}

std::vector<std::size_t> times(std::size_t count, std::size_t length) { return std::vector(count, length); }

INSTANTIATE_TEST_SUITE_P(
    Input, Typing,
    ::testing::Values(TypingCase{"Empty", "", {}},
                      TypingCase{"FortyFiveAscii", std::string(45, 'a'), {20, 20, 5}},
                      TypingCase{"NineteenThenAstral", std::string(19, 'a') + "😀", {19, 2}},
                      TypingCase{"AstralOnly", repeat("😀", 11), {20, 2}},
                      TypingCase{"AccentsAreSingleUnits", repeat("ü", 21), {20, 1}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(InputType, StopsAfter8192ScalarsIn410Pairs) {
    const auto runs = typedRuns(std::string(10'000, 'x'));
    auto expected = times(409, 20);
    expected.push_back(12);
    EXPECT_EQ(lengths(runs), expected);
}

TEST(InputType, KeepsEveryCharacterInOrderAndNeverSplitsAPair) {
    const std::string text = "Grüße €, 😀" + repeat("a😀", 12);
    std::u16string joined;
    for (const auto& run : typedRuns(text)) {
        ASSERT_FALSE(run.empty());
        EXPECT_FALSE(run.back() >= 0xD800 && run.back() < 0xDC00) << "run ends inside a pair";
        joined += run;
    }
    std::u16string expected = u"Grüße €, 😀";
    for (int i = 0; i < 12; ++i) expected += u"a😀";
    EXPECT_EQ(joined, expected);
}

TEST(InputType, MalformedBytesBecomeReplacementCharacters) {
    const auto runs = typedRuns(std::string("a\xff" "b", 3));
    EXPECT_EQ(runs, (std::vector<std::u16string>{u"a\uFFFDb"}));
}

}  // namespace
}  // namespace tidewell::testing
