/*
 * Checks how parseHeadlessOptions turns a list of arguments into options or an error. An empty
 * error means the list was understood, so the tests assert that before they look at the options.
 */
#include "core/console/options.h"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

TEST(HeadlessOptions, EverySwitchAndValue) {
    // Values come in both forms, as the next argument (--route pad.local) and after “=”
    // (--display=DP-1).
    const auto parsed = parseHeadlessOptions(
        {"--headless", "--allow-input", "--allow-clipboard", "--allow-files", "--allow-audio",
         "--all-displays", "--no-keep-awake", "--route", "pad.local", "--display=DP-1",
         "--local-test", "--secrets", "/tmp/s", "--virtual-display", "--mic-device", "Tidewell-B"});
    ASSERT_EQ(parsed.error, "");
    const HeadlessOptions& o = parsed.options;
    EXPECT_TRUE(o.allowInput && o.allowClipboard && o.allowFiles && o.allowAudio && o.allDisplays &&
                o.localTest && o.virtualDisplay);
    EXPECT_FALSE(o.keepAwake);
    EXPECT_EQ(o.route, "pad.local");
    EXPECT_EQ(o.display, "DP-1");
    EXPECT_EQ(o.secrets, "/tmp/s");
    EXPECT_EQ(o.micDevice, "Tidewell-B");
}

TEST(HeadlessOptions, DefaultsAreTheDesktopsLaunchState) {
    const auto parsed = parseHeadlessOptions({"--headless"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_FALSE(parsed.options.allowInput || parsed.options.allowClipboard ||
                 parsed.options.allowFiles || parsed.options.allowAudio || parsed.options.localTest);
    // Keeping awake is the one switch here that starts on, which is why its argument is the
    // negative --no-keep-awake.
    EXPECT_TRUE(parsed.options.keepAwake);
    EXPECT_FALSE(parsed.options.route.has_value());
}

// An empty value counts as a missing one, so “--route=” and a final “--route” give the same
// message. A switch given a value is unknown as a whole, and does not turn on.
TEST(HeadlessOptions, RefusesWhatItDoesNotUnderstand) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Case cases[] = {
        {{"--route"}, "--route needs a value."},
        {{"--route="}, "--route needs a value."},
        {{"--allow-everything"}, "Unknown option: --allow-everything"},
        {{"--allow-input=yes"}, "Unknown option: --allow-input=yes"},
        {{"stray"}, "Unknown option: stray"},
    };
    for (const auto& c : cases) EXPECT_EQ(parseHeadlessOptions(c.arguments).error, c.error);
}

}  // namespace
}  // namespace tidewell
