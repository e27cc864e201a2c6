#pragma once
// Which desktop the host drives, decided once at start from what the session says about itself.
// Only X11 is driven today; on a Wayland session that means XWayland's X server, when there is one.
#include <string>

namespace tidewell {

// The session's own words: XDG_SESSION_TYPE, WAYLAND_DISPLAY and DISPLAY (empty when unset).
struct SessionFound {
    std::string sessionType;
    std::string waylandDisplay;
    std::string display;
};

SessionFound sessionFromEnvironment();

enum class DesktopKind { none, x11 };

struct DesktopChoice {
    DesktopKind kind = DesktopKind::none;
    bool wayland = false;  // a Wayland session, whatever is used
    // What was found and what will be used, for the person starting the host.
    std::string report;
};

DesktopChoice chooseDesktop(const SessionFound& session);

}  // namespace tidewell

namespace tidewell {

// The choice for this process, said on standard error. On a Wayland session driven through
// XWayland, Qt is made to speak X too (unless QT_QPA_PLATFORM says otherwise), so that its
// clipboard and the host's own windows live on the X server the host drives. Call before the
// QGuiApplication exists.
DesktopChoice chooseDesktopAtStart();

}  // namespace tidewell
