#include "host/screen_issue.h"

namespace tidewell {

std::string screenIssueOf(DesktopKind kind, bool opened) {
    const std::string nothingToGrant = " No setting grants this; restart Tidewell Host to try again.";
    switch (kind) {
    case DesktopKind::x11:
        if (opened) return {};
        return "The host could not open this X11 display, so it cannot read the screen." + nothingToGrant;
    case DesktopKind::gnome:
        if (opened) return "GNOME’s mutter did not give the host a screen cast, so the screen cannot be read." +
                           nothingToGrant;
        return "The host could not start a remote desktop session with GNOME’s mutter, so it cannot read the "
               "screen." + nothingToGrant;
    case DesktopKind::wlroots:
        if (opened) return "This compositor did not let the host copy the screen (wlroots screencopy), so it "
                           "cannot be read." + nothingToGrant;
        return "The host could not drive this wlroots compositor (screencopy, virtual pointer and virtual "
               "keyboard), so it cannot read the screen." + nothingToGrant;
    case DesktopKind::kde:
        if (opened) return "KDE’s KWin gives the host no screen pictures it can read on this session, so the "
                           "screen cannot be read; pointer, keys and the clipboard still work." + nothingToGrant;
        return "The host could not drive KDE’s KWin (fake input and xdg-output), so it cannot read the screen." +
               nothingToGrant;
    case DesktopKind::none: break;
    }
    return "This session has no desktop the host can drive: neither an X11 display nor a Wayland compositor "
           "with GNOME’s remote desktop or the wlroots screencopy. There is no screen to read.";
}

}  // namespace tidewell
