#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fakes/fake_input_platform.h"

namespace tidewell::testing {
namespace {

TEST(InputList, SortsByNameIgnoringCaseAndKeepsTheFirstOfEachId) {
    FakeInputPlatform fake;
    fake.applications.entries = {
        {"zoom", "zoom", "/usr/share/applications/zoom.desktop"},
        {"org.example.Beta", "beta", "/usr/share/applications/org.example.Beta.desktop"},
        {"org.example.Alpha", "Alpha", "/usr/share/applications/org.example.Alpha.desktop"},
        {"org.example.Beta", "Beta (mine)", "/home/u/.local/share/applications/org.example.Beta.desktop"},
        {"Ärger", "Ärger", "/usr/share/applications/Ärger.desktop"},
    };
    auto input = fake.makeInput();
    EXPECT_EQ(input->list(), (std::vector<DesktopApp>{{"org.example.Alpha", "Alpha"},
                                                       {"org.example.Beta", "beta"},
                                                       {"zoom", "zoom"},
                                                       {"Ärger", "Ärger"}}));
    EXPECT_EQ(input->apps().at("org.example.Beta"), "/usr/share/applications/org.example.Beta.desktop");
    EXPECT_EQ(input->apps().size(), 4u);
}

TEST(InputList, EqualNamesKeepScanningOrder) {
    FakeInputPlatform fake;
    fake.applications.entries = {{"b", "Terminal", "/b"}, {"a", "terminal", "/a"}, {"c", "TERMINAL", "/c"}};
    EXPECT_EQ(fake.makeInput()->list(),
              (std::vector<DesktopApp>{{"b", "Terminal"}, {"a", "terminal"}, {"c", "TERMINAL"}}));
}

TEST(InputList, ReplacesTheAppsOfThePreviousList) {
    FakeInputPlatform fake;
    fake.applications.entries = {{"old", "Old", "/old"}};
    auto input = fake.makeInput();
    input->list();
    fake.applications.entries = {{"new", "New", "/new"}};
    input->list();
    EXPECT_EQ(input->apps(), (std::map<std::string, std::string>{{"new", "/new"}}));
}

// Launching: what is replied at once, and after the launch completes on the loop.
struct OpenCase {
    const char* name;
    bool listedFirst;                        // list() before the entry appears
    std::optional<std::string> identityNow;  // what the entry's location reads as at launch
    bool launchSucceeds;
    std::vector<std::string> launched;
    std::vector<Message> immediate;
    std::vector<Message> later;
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenApp : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenApp, LaunchesOrExplains) {
    const auto& c = GetParam();
    FakeInputPlatform fake;
    auto input = fake.makeInput();
    if (c.listedFirst) input->list();  // the app is installed only after this listing
    fake.applications.entries = {{"org.example.Mail", "Mail", "/apps/mail.desktop"}};
    fake.applications.identities["/apps/mail.desktop"] = c.identityNow;
    fake.applications.launchSucceeds = c.launchSucceeds;
    std::vector<Message> replies;
    input->open("org.example.Mail", [&](Message m) { replies.push_back(std::move(m)); });
    EXPECT_EQ(replies, c.immediate);
    fake.loop.drain();
    std::vector<Message> all = c.immediate;
    all.insert(all.end(), c.later.begin(), c.later.end());
    EXPECT_EQ(replies, all);
    EXPECT_EQ(fake.applications.launched, c.launched);
}

const Message unavailable = msg::notice{"This app is unavailable. Refresh the app list."};
const Message couldNotOpen = msg::notice{"The Mac couldn't open this app."};

INSTANTIATE_TEST_SUITE_P(
    Input, OpenApp,
    ::testing::Values(
        OpenCase{"InstalledAfterTheLastListIsFoundByOneRefresh", true, "org.example.Mail", true,
                 {"/apps/mail.desktop"}, {}, {}},
        OpenCase{"LaunchFailureIsAnsweredLater", false, "org.example.Mail", false,
                 {"/apps/mail.desktop"}, {}, {couldNotOpen}},
        OpenCase{"EntryGoneSinceListing", false, std::nullopt, true, {}, {unavailable}, {}},
        OpenCase{"EntryNowNamesAnotherApp", false, "org.example.Other", true, {}, {unavailable}, {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(InputOpen, UnknownIdRefreshesOnceThenGivesUp) {
    FakeInputPlatform fake;
    auto input = fake.makeInput();
    input->list();
    std::vector<Message> replies;
    input->open("org.example.Missing", [&](Message m) { replies.push_back(std::move(m)); });
    EXPECT_EQ(replies, std::vector{unavailable});
    EXPECT_EQ(fake.applications.scans, 2);
}

}  // namespace
}  // namespace tidewell::testing
