#include "host/desktop_session.h"

#include <cstdio>
#include <cstdlib>

namespace tidewell {
namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

SessionFound sessionFromEnvironment() {
    return {variable("XDG_SESSION_TYPE"), variable("WAYLAND_DISPLAY"), variable("DISPLAY")};
}

DesktopChoice chooseDesktop(const SessionFound& session) {
    DesktopChoice choice;
    choice.wayland = session.sessionType == "wayland" || !session.waylandDisplay.empty();
    const bool x = !session.display.empty();
    if (x) choice.kind = DesktopKind::x11;
    if (!choice.wayland) {
        choice.report = x ? "Desktop: X11 on display " + session.display + "; the host shares it through X11."
                          : "Desktop: none found (neither DISPLAY nor WAYLAND_DISPLAY is set).";
        return choice;
    }
    const std::string found = session.waylandDisplay.empty()
                                  ? std::string("Desktop: a Wayland session")
                                  : "Desktop: a Wayland session on " + session.waylandDisplay;
    if (x) {
        choice.report = found + ". The host drives X11 only, so it uses XWayland’s display " + session.display +
                        ": it sees and operates X11 programs only, not Wayland ones.";
    } else {
        choice.report = found + ", without XWayland (DISPLAY is not set). The host drives X11 only, so there "
                                "is no desktop it can share.";
    }
    return choice;
}

}  // namespace tidewell

namespace tidewell {

DesktopChoice chooseDesktopAtStart() {
    DesktopChoice choice = chooseDesktop(sessionFromEnvironment());
    std::fprintf(stderr, "%s\n", choice.report.c_str());
    if (choice.wayland && choice.kind == DesktopKind::x11) ::setenv("QT_QPA_PLATFORM", "xcb", 0);
    return choice;
}

}  // namespace tidewell
