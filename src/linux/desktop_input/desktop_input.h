#pragma once
// Every Linux seam of Input put together for one X display: XTest posting, session power,
// desktop entries, AT-SPI with EWMH windows, the XTest permission and sysfs batteries. The
// audio devices are the program's, the same list its sound players play on, so that a loopback
// chosen from Input::loopbacks() names the sink the microphone sound goes to. The program
// creates one and hands platform() to Input::create.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "input/input.h"
#include "linux/apps/desktop_applications.h"
#include "linux/atspi/atspi_accessibility.h"
#include "linux/input/sysfs_power_sources.h"
#include "linux/input/x11_session_power.h"
#include "linux/input/xtest_permission.h"
#include "linux/input/xtest_poster.h"

namespace tidewell {

class DesktopInput {
public:
    // None when the X display cannot be opened. `loop`, `displays` and `audioDevices` must
    // outlive it.
    static std::unique_ptr<DesktopInput> open(Loop& loop, Displays& displays, AudioDevices& audioDevices,
                                              std::function<std::optional<std::string>()> clipboardText,
                                              const char* display = nullptr);

    Input::Platform platform();

private:
    DesktopInput(Loop& loop, Displays& displays, AudioDevices& audioDevices, std::function<std::optional<std::string>()> clipboardText,
                 std::shared_ptr<x11::XConnection> x);

    Loop& loop_;
    Displays& displays_;
    AudioDevices& audioDevices_;
    std::function<std::optional<std::string>()> clipboardText_;
    std::shared_ptr<x11::XConnection> x_;
    x11::XTestPoster poster_;
    x11::X11SessionPower power_;
    apps::DesktopApplications applications_;
    atspi::AtspiAccessibility accessibility_;
    x11::XTestPermission permission_;
    linux_power::SysfsPowerSources powerSources_;
};

}  // namespace tidewell
