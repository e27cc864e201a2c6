/*
 * Settles which desktop the host drives and prints the reason. The environment is read first, a
 * Wayland session is then probed, and the pure function chooseDesktop() turns those findings into
 * a kind and a report. Last, Qt's platform is set through the environment, which works only before
 * Qt starts.
 */
#include "host/desktop_session.h"

#include <cstdio>
#include <cstdlib>

#include "host/desktop_probes.h"

namespace tidewell {
namespace {

// An unset variable and one set to nothing both come out empty, so the code after this treats them
// alike.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

SessionFound sessionFromEnvironment() {
    return {variable("XDG_SESSION_TYPE"), variable("WAYLAND_DISPLAY"), variable("DISPLAY")};
}

// Works from its argument alone, with no probing, so any session can be tried by filling in a
// SessionFound. The first match wins, in the order mutter, wlroots, KWin, then X11; if nothing
// matches, the kind stays `none`.
DesktopChoice chooseDesktop(const SessionFound& session) {
    DesktopChoice choice;
    // Either sign is enough: a session type of "tty" with WAYLAND_DISPLAY set still counts as
    // Wayland.
    choice.wayland = session.sessionType == "wayland" || !session.waylandDisplay.empty();
    const bool x = !session.display.empty();
    if (!choice.wayland) {
        if (x) choice.kind = DesktopKind::x11;
        choice.report = x ? "Desktop: X11 on display " + session.display + "; the host shares it through X11."
                          : "Desktop: none found (neither DISPLAY nor WAYLAND_DISPLAY is set).";
        return choice;
    }
    const std::string found = session.waylandDisplay.empty()
                                  ? std::string("Desktop: a Wayland session")
                                  : "Desktop: a Wayland session on " + session.waylandDisplay;
    // A compositor is chosen only when WAYLAND_DISPLAY is named. With type "wayland", no
    // WAYLAND_DISPLAY and DISPLAY ":0", all three compositor branches are passed over and the kind
    // becomes x11 with `wayland` still true.
    if (!session.waylandDisplay.empty() && session.mutterRemoteDesktop) {
        choice.kind = DesktopKind::gnome;
        choice.report = found + " (GNOME’s mutter); the host shares it through mutter’s remote desktop and "
                                "screen cast.";
        return choice;
    }
    if (!session.waylandDisplay.empty() && session.wlrootsProtocols) {
        choice.kind = DesktopKind::wlroots;
        choice.report = found + " (a wlroots compositor); the host shares it through its screencopy, virtual "
                                "pointer and virtual keyboard.";
        return choice;
    }
    if (!session.waylandDisplay.empty() && session.kwinFakeInput) {
        choice.kind = DesktopKind::kde;
        choice.report = found + " (KDE’s KWin); the host drives it through KWin’s fake input.";
        return choice;
    }
    const std::string neither = " Its compositor offers none of GNOME’s remote desktop, the wlroots protocols and "
                                "KWin’s fake input that the host drives,";
    // Reached only in a Wayland session that none of the branches above took, so x11 here means
    // XWayland.
    if (x) {
        choice.kind = DesktopKind::x11;
        choice.report = found + "." + neither + " so the host uses XWayland’s display " + session.display +
                        ": it sees and operates X11 programs only, not Wayland ones.";
    } else {
        choice.report = found + ", without XWayland (DISPLAY is not set)." + neither +
                        " so there is no desktop the host can share.";
    }
    return choice;
}

}  // namespace tidewell

namespace tidewell {

DesktopChoice chooseDesktopAtStart() {
    SessionFound session = sessionFromEnvironment();
    // The same test as in chooseDesktop(), made earlier because the probes must fill in the
    // session before the choice.
    if (session.sessionType == "wayland" || !session.waylandDisplay.empty()) {
        session.mutterRemoteDesktop = mutterAnswers();
        // mutter comes first in the choice, so once it answers the globals could change nothing
        // and the second connection is spared.
        if (!session.mutterRemoteDesktop) {
            const WaylandGlobals globals = waylandGlobals(session.waylandDisplay);
            session.wlrootsProtocols = wlrootsOffered(globals);
            session.kwinFakeInput = kwinOffered(globals);
        }
    }
    DesktopChoice choice = chooseDesktop(session);
    std::fprintf(stderr, "%s\n", choice.report.c_str());
    // The last argument 0 keeps a value the user has already set. A plain X11 session is left to
    // Qt's own default.
    if (choice.wayland && choice.kind == DesktopKind::x11) ::setenv("QT_QPA_PLATFORM", "xcb", 0);
    if (choice.kind == DesktopKind::gnome || choice.kind == DesktopKind::wlroots || choice.kind == DesktopKind::kde)
        ::setenv("QT_QPA_PLATFORM", "wayland", 0);
    return choice;
}

}  // namespace tidewell
