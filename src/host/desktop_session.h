#pragma once
// Which desktop the host drives, decided once at start from what the session says about itself:
// an X11 display, or a Wayland compositor the host can drive (GNOME's mutter through its remote
// desktop API, a wlroots compositor through its protocols, KDE's KWin through its fake input),
// else XWayland's X server if any.
#include <string>

namespace tidewell {

// The session's own words: XDG_SESSION_TYPE, WAYLAND_DISPLAY and DISPLAY (empty when unset),
// and, on a Wayland session, what its compositor answered when asked.
struct SessionFound {
    std::string sessionType;
    std::string waylandDisplay;
    std::string display;
    bool mutterRemoteDesktop = false;  // mutter's remote desktop and screen cast on the session bus
    bool wlrootsProtocols = false;     // screencopy, virtual pointer and virtual keyboard offered
    bool kwinFakeInput = false;        // KWin's fake input and xdg-output offered
};

// The environment only; the compositor is not asked.
SessionFound sessionFromEnvironment();

enum class DesktopKind { none, x11, gnome, wlroots, kde };

struct DesktopChoice {
    DesktopKind kind = DesktopKind::none;
    bool wayland = false;  // a Wayland session, whatever is used
    // What was found and what will be used, for the person starting the host.
    std::string report;
};

DesktopChoice chooseDesktop(const SessionFound& session);

}  // namespace tidewell

namespace tidewell {

// The choice for this process, said on standard error; on a Wayland session the compositor is
// asked what it offers. Qt is made to speak to the desktop the host drives (unless
// QT_QPA_PLATFORM says otherwise): X when that is XWayland's, so that its clipboard and the
// host's own windows live on the X server the host drives, else Wayland. Call before the
// QGuiApplication exists.
DesktopChoice chooseDesktopAtStart();

}  // namespace tidewell
