/*
 * Checks when a secret may be typed into the focused field: each case starts from a field that
 * accepts, changes at most one condition, and compares both the result of fill and the text that
 * reached the field.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_input_platform.h"

namespace tidewell::testing {
namespace {

struct FillCase {
    const char* name;
    std::string text;
    std::string app;
    // May be null, which leaves the accepting setup untouched; calling an empty std::function
    // would throw, hence the test before the call.
    std::function<void(FakeInputPlatform&)> change;  // from a field that accepts
    bool filled;
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class ProtectedEntry : public ::testing::TestWithParam<FillCase> {};

TEST_P(ProtectedEntry, FillsOnlyAFocusedPasswordFieldOfTheNamedApp) {
    FakeInputPlatform fake;
    fake.applications.front = RunningApp{"Keys", 5};
    fake.accessibility.element = std::make_shared<FakeElementState>();
    // Holds its own reference because a case may reset the fake's element, and the recorded texts
    // are still read afterwards.
    const auto field = fake.accessibility.element;
    if (GetParam().change) GetParam().change(fake);
    EXPECT_EQ(fake.makeInput()->fill(GetParam().text, GetParam().app), GetParam().filled);
    if (GetParam().filled) {
        // Exactly one entry is expected, so text sent twice or in pieces fails as well.
        EXPECT_EQ(field->texts, std::vector{GetParam().text});
    } else if (!field->refusesText) {
        // A field that refuses is left out here: it may have been offered the text, whereas the
        // other rejections must happen before anything reaches it.
        EXPECT_TRUE(field->texts.empty());
    }
}

// 512 user-perceived characters of two scalars each.
std::string accents(std::size_t count) {
    // Each round adds one letter and a combining accent, three bytes in UTF-8. 512 rounds give
    // 1,536 bytes and 1,024 scalars, so a limit counted in either unit would wrongly reject the
    // accepted case.
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += "e\u0301";
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Input, ProtectedEntry,
    ::testing::Values(
        FillCase{"Accepted", "s3cret", "Keys", nullptr, true},
        FillCase{"FiveHundredTwelveCharacters", std::string(512, 'p'), "Keys", nullptr, true},
        FillCase{"FiveHundredTwelveCombinedCharacters", accents(512), "Keys", nullptr, true},
        FillCase{"FiveHundredThirteen", std::string(513, 'p'), "Keys", nullptr, false},
        FillCase{"EmptyText", "", "Keys", nullptr, false},
        FillCase{"EmptyApp", "s3cret", "", nullptr, false},
        FillCase{"NameDiffersInCase", "s3cret", "keys", nullptr, false},
        FillCase{"NoFrontmostApp", "s3cret", "Keys", [](auto& f) { f.applications.front.reset(); }, false},
        FillCase{"NoFocusedElement", "s3cret", "Keys", [](auto& f) { f.accessibility.element.reset(); }, false},
        FillCase{"PlainField", "s3cret", "Keys", [](auto& f) { f.accessibility.element->password = false; }, false},
        FillCase{"NotFocused", "s3cret", "Keys", [](auto& f) { f.accessibility.element->focused = false; }, false},
        FillCase{"FocusUnknown", "s3cret", "Keys", [](auto& f) { f.accessibility.element->focused.reset(); }, false},
        FillCase{"ReadOnly", "s3cret", "Keys", [](auto& f) { f.accessibility.element->editable = false; }, false},
        FillCase{"FieldRefusesTheText", "s3cret", "Keys",
                 [](auto& f) { f.accessibility.element->refusesText = true; }, false}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tidewell::testing
