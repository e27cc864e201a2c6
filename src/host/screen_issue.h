#pragma once
// Why the host cannot read the screen of the desktop it was started in, in the words the
// permission rows show in place of advice to grant access: on a Wayland desktop, and without a
// desktop the host can drive, no settings program grants it.
#include <string>

#include "host/desktop_session.h"

namespace tidewell {

// `opened`: whether the desktop's backend opened. Empty where granting access is the way (an
// X11 desktop the host drives).
std::string screenIssueOf(DesktopKind kind, bool opened);

}  // namespace tidewell
