// Why the screen cannot be read, as the permission rows say it: nothing where granting access is
// the way (an X11 desktop the host drives), else the desktop's own reason, with no advice to
// grant anything in settings and in the host's own words.
#include <gtest/gtest.h>

#include "host/screen_issue.h"

namespace tidewell {
namespace {

TEST(ScreenIssue, SaysWhyWhereNoSettingGrantsIt) {
    struct Case {
        const char* name;
        DesktopKind kind;
        bool opened;
        const char* names;   // what the reason must name; empty: no reason
    } cases[] = {
        {"X11 driven", DesktopKind::x11, true, ""},
        {"X11 not opened", DesktopKind::x11, false, "X11 display"},
        {"GNOME driven", DesktopKind::gnome, true, "screen cast"},
        {"GNOME not opened", DesktopKind::gnome, false, "remote desktop session"},
        {"wlroots driven", DesktopKind::wlroots, true, "screencopy"},
        {"wlroots not opened", DesktopKind::wlroots, false, "wlroots compositor"},
        {"KDE driven", DesktopKind::kde, true, "no screen pictures"},
        {"KDE not opened", DesktopKind::kde, false, "could not drive KDE’s KWin"},
        {"no desktop", DesktopKind::none, false, "no desktop the host can drive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string issue = screenIssueOf(c.kind, c.opened);
        if (!*c.names) {
            EXPECT_EQ(issue, "");
            continue;
        }
        EXPECT_NE(issue.find(c.names), std::string::npos) << issue;
        EXPECT_EQ(issue.find("Mac"), std::string::npos) << issue;
        EXPECT_EQ(issue.find("Settings →"), std::string::npos) << issue;
        EXPECT_EQ(issue.find("Privacy"), std::string::npos) << issue;
    }
}

}  // namespace
}  // namespace tidewell
