#pragma once
// Every Linux seam of Input put together for one X display: XTest posting, session power,
// desktop entries, AT-SPI with EWMH windows, the XTest permission and sysfs batteries, and the
// sound area's device list, so that a loopback chosen from Input::loopbacks() names the sink the
// microphone sound is played on. The program creates one and hands platform() to Input::create.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "input/input.h"
#include "linux/apps/desktop_applications.h"
#include "linux/atspi/atspi_accessibility.h"
#include "linux/desktop_input/own_window_gate.h"
#include "linux/desktop_input/x11_own_window_targets.h"
#include "linux/input/sysfs_power_sources.h"
#include "linux/input/x11_session_power.h"
#include "linux/input/xtest_permission.h"
#include "linux/input/xtest_poster.h"

namespace tidewell {

class DesktopInput {
public:
    // None when the X display cannot be opened. `loop`, `displays` and `audioDevices` must
    // outlive it. A program that plays sound passes the device list of its PulseAudio.
    static std::unique_ptr<DesktopInput> open(Loop& loop, Displays& displays, AudioDevices& audioDevices,
                                              std::function<std::optional<std::string>()> clipboardText,
                                              const char* display = nullptr);
    // The same with a device list of its own from the sound server (none when it does not answer).
    static std::unique_ptr<DesktopInput> open(Loop& loop, Displays& displays,
                                              std::function<std::optional<std::string>()> clipboardText,
                                              const char* display = nullptr);

    // The host's own top-level X windows (thread-safe): presses and key strokes aimed at them
    // are dropped. Set before platform() is used.
    void protectOwnWindows(std::function<std::vector<std::uint32_t>()> windows) { targets_.setWindows(std::move(windows)); }

    Input::Platform platform();

private:
    DesktopInput(Loop& loop, Displays& displays, AudioDevices& audioDevices, std::shared_ptr<AudioDevices> owned,
                 std::function<std::optional<std::string>()> clipboardText, std::shared_ptr<x11::XConnection> x);

    Loop& loop_;
    Displays& displays_;
    std::shared_ptr<AudioDevices> ownedDevices_;  // only when no list was given
    AudioDevices& audioDevices_;
    std::function<std::optional<std::string>()> clipboardText_;
    std::shared_ptr<x11::XConnection> x_;
    x11::XTestPoster poster_;
    X11OwnWindowTargets targets_;
    OwnWindowGate gate_;  // in front of poster_
    x11::X11SessionPower power_;
    apps::DesktopApplications applications_;
    atspi::AtspiAccessibility accessibility_;
    x11::XTestPermission permission_;
    linux_power::SysfsPowerSources powerSources_;
};

}  // namespace tidewell
