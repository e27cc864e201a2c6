#pragma once
// One desktop environment as the host drives it: its displays and their pictures, where input
// is posted, session power, the running and installed applications, accessibility and its
// permission. Each display server brings one; the program picks it once at start.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/platform/accessibility.h"
#include "core/platform/applications.h"
#include "core/platform/clipboard.h"
#include "core/platform/displays.h"
#include "core/platform/event_poster.h"
#include "core/platform/screen_stream.h"
#include "core/platform/session_power.h"
#include "core/platform/virtual_displays.h"

namespace tidewell {

class DesktopBackend {
public:
    virtual ~DesktopBackend() = default;

    // Shared with every capture run, which may outlive a poll of the controller.
    virtual std::shared_ptr<Displays> displays() = 0;
    virtual std::shared_ptr<ScreenSource> screens() = 0;
    virtual EventPoster& events() = 0;
    virtual SessionPower& power() = 0;
    // The frontmost application, the installed ones and launching.
    virtual Applications& applications() = 0;
    virtual Accessibility& accessibility() = 0;
    virtual AccessibilityPermission& permission() = 0;
    // The desktop's clipboard where the toolkit's cannot serve the host (a Wayland clipboard
    // needs keyboard focus the host never has); null to use the toolkit's. Called once.
    virtual std::unique_ptr<Clipboard> clipboard() = 0;
    // The extra display this desktop can add on request; null where it has none (the host then
    // offers none: a helper program's display would come through the displays as any other).
    virtual VirtualDisplays* virtualDisplays() { return nullptr; }

    // Whether the backend can keep the host's own windows out of the pictures and out of the
    // device's reach; `windows` lists them (thread-safe). Set before anything is posted.
    virtual bool hidesOwnWindows() const = 0;
    virtual void protectOwnWindows(std::function<std::vector<std::uint32_t>()> windows) = 0;
};

}  // namespace tidewell
