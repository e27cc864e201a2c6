// Which desktop the host drives, and what it says about it, for the sessions it may start in.
#include "host/desktop_session.h"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

// One session and what must be made of it. `session` lists the session type, WAYLAND_DISPLAY and
// DISPLAY, then whether mutter's, the wlroots and KWin's interfaces were found; flags left out
// keep their defaults. `wayland` is checked apart from `kind` because the two can differ: with
// "wayland-0" and ":1" but no usable compositor the session is Wayland, yet the host drives X11
// through XWayland.
struct SessionCase {
    const char* name;
    SessionFound session;
    DesktopKind kind;
    bool wayland;
    const char* report;
};

// The rows fix the order of choice. Session type "x11" rules out Wayland whatever the flags say.
// Otherwise type "wayland" or a set WAYLAND_DISPLAY makes it a Wayland session, and with
// WAYLAND_DISPLAY set the first of mutter, wlroots and KWin that was found wins. With none of them
// DISPLAY decides: set means X11, empty means no desktop. So {"wayland", "", ":0", true, false}
// ends at X11, because mutter on the bus does not count without a Wayland display.
const SessionCase sessionCases[] = {
    {"x11_session", {"x11", "", ":0"}, DesktopKind::x11, false,
     "Desktop: X11 on display :0; the host shares it through X11."},
    {"display_without_session_type", {"", "", ":7"}, DesktopKind::x11, false,
     "Desktop: X11 on display :7; the host shares it through X11."},
    {"tty_with_forwarded_display", {"tty", "", "localhost:10.0"}, DesktopKind::x11, false,
     "Desktop: X11 on display localhost:10.0; the host shares it through X11."},
    {"nothing", {"", "", ""}, DesktopKind::none, false,
     "Desktop: none found (neither DISPLAY nor WAYLAND_DISPLAY is set)."},
    {"x11_session_type_without_display", {"x11", "", ""}, DesktopKind::none, false,
     "Desktop: none found (neither DISPLAY nor WAYLAND_DISPLAY is set)."},
    {"wayland_with_xwayland", {"wayland", "wayland-0", ":1"}, DesktopKind::x11, true,
     "Desktop: a Wayland session on wayland-0. Its compositor offers none of GNOME’s remote "
     "desktop, the wlroots protocols and KWin’s fake input that the host drives, so the host uses XWayland’s "
     "display :1: it sees and operates X11 programs only, not Wayland ones."},
    {"wayland_display_without_session_type", {"", "wayland-1", ":0"}, DesktopKind::x11, true,
     "Desktop: a Wayland session on wayland-1. Its compositor offers none of GNOME’s remote "
     "desktop, the wlroots protocols and KWin’s fake input that the host drives, so the host uses XWayland’s "
     "display :0: it sees and operates X11 programs only, not Wayland ones."},
    {"wayland_session_type_only", {"wayland", "", ":0"}, DesktopKind::x11, true,
     "Desktop: a Wayland session. Its compositor offers none of GNOME’s remote desktop, the wlroots "
     "protocols and KWin’s fake input that the host drives, so the host uses XWayland’s display :0: it sees "
     "and operates X11 programs only, not Wayland ones."},
    {"wayland_without_xwayland", {"wayland", "wayland-0", ""}, DesktopKind::none, true,
     "Desktop: a Wayland session on wayland-0, without XWayland (DISPLAY is not set). Its compositor offers "
     "none of GNOME’s remote desktop, the wlroots protocols and KWin’s fake input that the host drives, so "
     "there is no desktop the host can share."},
    {"gnome_wins_over_xwayland", {"wayland", "wayland-0", ":1", true, false}, DesktopKind::gnome, true,
     "Desktop: a Wayland session on wayland-0 (GNOME’s mutter); the host shares it through mutter’s remote "
     "desktop and screen cast."},
    {"wlroots_without_xwayland", {"wayland", "/run/user/1000/wayland-1", "", false, true}, DesktopKind::wlroots,
     true,
     "Desktop: a Wayland session on /run/user/1000/wayland-1 (a wlroots compositor); the host shares it "
     "through its screencopy, virtual pointer and virtual keyboard."},
    {"kde_without_xwayland", {"wayland", "wayland-0", "", false, false, true}, DesktopKind::kde, true,
     "Desktop: a Wayland session on wayland-0 (KDE’s KWin); the host drives it through KWin’s fake input."},
    // A compositor offering both is driven through the protocols that also capture the screen.
    {"wlroots_wins_over_kwin", {"wayland", "wayland-0", ":1", false, true, true}, DesktopKind::wlroots, true,
     "Desktop: a Wayland session on wayland-0 (a wlroots compositor); the host shares it through its "
     "screencopy, virtual pointer and virtual keyboard."},
    {"gnome_wins_over_kwin", {"wayland", "wayland-0", "", true, false, true}, DesktopKind::gnome, true,
     "Desktop: a Wayland session on wayland-0 (GNOME’s mutter); the host shares it through mutter’s remote "
     "desktop and screen cast."},
    // Without WAYLAND_DISPLAY there is no compositor to drive, whatever the bus says.
    {"mutter_on_the_bus_but_no_wayland_display", {"wayland", "", ":0", true, false}, DesktopKind::x11, true,
     "Desktop: a Wayland session. Its compositor offers none of GNOME’s remote desktop, the wlroots "
     "protocols and KWin’s fake input that the host drives, so the host uses XWayland’s display :0: it sees "
     "and operates X11 programs only, not Wayland ones."},
    {"x11_session_ignores_wayland_answers", {"x11", "", ":0", true, true, true}, DesktopKind::x11, false,
     "Desktop: X11 on display :0; the host shares it through X11."},
};

// Needs no set-up of its own; the class exists to carry one table row as the test's parameter.
class DesktopSession : public ::testing::TestWithParam<SessionCase> {};

// The report is compared as a whole, so any change to its wording, even to a quotation mark, has
// to be made in the table as well.
TEST_P(DesktopSession, ChoosesTheDesktopAndSaysWhatItFoundAndUses) {
    const SessionCase& c = GetParam();
    // The choice depends only on the values passed in, so these cases run the same on a machine
    // with any desktop or none.
    const DesktopChoice choice = chooseDesktop(c.session);
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.wayland, c.wayland);
    EXPECT_EQ(choice.report, c.report);
}

// The row's name becomes the end of the test's name, so a failure names its session. GoogleTest
// accepts only letters, digits and underscores there and requires the names to be unique, which
// new rows must respect.
INSTANTIATE_TEST_SUITE_P(Sessions, DesktopSession, ::testing::ValuesIn(sessionCases),
                         [](const ::testing::TestParamInfo<SessionCase>& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace tidewell
