#pragma once
// What the controller polls of the desktop, read straight from the seams that know it: the
// display server's displays and its input permission, the running applications, the power
// sources and the sound server's device list (so that a loopback's id is the one the sound
// player plays on). Main thread only; all must outlive it.
#include "core/platform/accessibility.h"
#include "core/platform/applications.h"
#include "core/platform/audio_devices.h"
#include "core/platform/displays.h"
#include "core/platform/power_sources.h"
#include "core/sharing/parts.h"

namespace tidewell {

class DesktopStatus final : public DesktopState {
public:
    struct Seams {
        Displays& displays;
        AccessibilityPermission& permission;
        Applications& applications;
        PowerSources& powerSources;
        AudioDevices& audioDevices;
        VirtualDisplays* virtualDisplays = nullptr;  // the backend's, where it has one
    };

    explicit DesktopStatus(Seams seams) : seams_(seams) {}

    // Without a display server there are no screens, which keeps sharing off.
    std::vector<Screen> screens() override;
    std::uint32_t mainDisplay() override;
    std::optional<Rect> bounds(std::uint32_t display) override;
    bool screenAccess() override { return seams_.displays.screenAccess(); }
    bool accessibility() override { return seams_.permission.trusted(); }
    std::optional<std::string> frontmostApp() override;
    // From the first source that reports a charge.
    std::optional<std::int64_t> batteryLevel() override;
    // Null sinks, and devices whose name begins with "BlackHole": device id -> what people see.
    std::map<std::uint32_t, std::string> loopbacks() override;
    VirtualDisplays* virtualDisplays() override { return seams_.virtualDisplays; }

private:
    std::vector<DisplayInfo> displays();

    Seams seams_;
};

}  // namespace tidewell
