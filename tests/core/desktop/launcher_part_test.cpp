// The virtual-display application found by its desktop entry id and launched.
#include <gtest/gtest.h>

#include "fakes/fake_applications.h"
#include "fakes/fake_loop.h"
#include "core/desktop/launcher_part.h"

namespace tidewell::testing {
namespace {

TEST(LauncherPart, FindsAnEntryByItsDesktopIdTheUsersOwnFirst) {
    FakeLoop loop;
    FakeApplications applications(loop);
    // The deskpad id is listed twice with the system entry first, so taking the first match would
    // give the /usr/share path and fail the first case.
    applications.entries = {
        {"deskpad", "DeskPad", "/usr/share/applications/deskpad.desktop"},
        {"files", "Files", "/usr/share/applications/files.desktop"},
        {"deskpad", "DeskPad", "/home/ann/.local/share/applications/deskpad.desktop"},
    };
    LauncherPart launcher(applications);
    struct Case {
        const char* id;
        std::optional<std::string> location;
    };
    // The ids above have no suffix, yet "files.desktop" and "files" must find the same entry.
    // ".desktop" has nothing before the suffix and must find nothing.
    const Case cases[] = {
        {"deskpad.desktop", "/home/ann/.local/share/applications/deskpad.desktop"},
        {"files.desktop", "/usr/share/applications/files.desktop"},
        {"files", "/usr/share/applications/files.desktop"},
        {"mail.desktop", std::nullopt},
        {".desktop", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(launcher.find(c.id), c.location);
    }
}

TEST(LauncherPart, ALaunchThatFailsSaysSo) {
    for (bool succeeds : {true, false}) {
        FakeLoop loop;
        FakeApplications applications(loop);
        applications.launchSucceeds = succeeds;
        LauncherPart launcher(applications);
        // The outer optional tells whether the callback ran, the inner one holds the error.
        // Success passes an empty inner optional, which still fills the outer one, so a callback
        // that was never called cannot pass for a success.
        std::optional<std::optional<std::string>> result;
        launcher.launch("/apps/deskpad.desktop", [&](const std::optional<std::string>& error) { result = error; });
        loop.drain();
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, succeeds ? std::nullopt : std::optional<std::string>(LauncherPart::notStarted));
        // Holds in both rounds: a failing launch was still handed to the applications, once and
        // with the path unchanged.
        EXPECT_EQ(applications.launched, std::vector<std::string>{"/apps/deskpad.desktop"});
    }
}

}  // namespace
}  // namespace tidewell::testing
