#pragma once
// The input injector on this X display, with the Linux seams behind it: XTest events, RandR
// displays (the capture's), the session's lock and DPMS, desktop entries through GIO, AT-SPI
// menus and secure fields, sysfs batteries, PulseAudio sinks.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "apps/desktop_applications.h"
#include "atspi/atspi_accessibility.h"
#include "input/input.h"
#include "linux/input/pulse_audio_devices.h"
#include "linux/input/sysfs_power_sources.h"
#include "linux/input/x11_session_power.h"
#include "linux/input/x_connection.h"
#include "linux/input/xtest_poster.h"

namespace tidewell {

class LinuxInput {
public:
    // None when the X display cannot be opened. `displays` and `loop` outlive the result.
    static std::unique_ptr<LinuxInput> open(Loop& loop, Displays& displays,
                                            std::function<std::optional<std::string>()> clipboardText);

    const std::shared_ptr<Input>& input() const { return input_; }
    Applications& applications() { return *applications_; }

    LinuxInput(Loop& loop, Displays& displays, std::shared_ptr<x11::XConnection> connection,
               std::function<std::optional<std::string>()> clipboardText);

private:
    // Accessibility's stand-in for injecting input: the XTest extension answers.
    class XTestPermission : public AccessibilityPermission {
    public:
        explicit XTestPermission(const x11::XTestPoster& poster) : poster_(poster) {}
        bool trusted() override { return poster_.available(); }

    private:
        const x11::XTestPoster& poster_;
    };

    std::shared_ptr<x11::XConnection> connection_;
    x11::XTestPoster poster_;
    x11::X11SessionPower power_;
    std::unique_ptr<apps::DesktopApplications> applications_;
    atspi::AtspiAccessibility accessibility_;
    XTestPermission permission_;
    linux_power::SysfsPowerSources batteries_;
    pulse::PulseAudioDevices audioDevices_;
    std::shared_ptr<Input> input_;
};

}  // namespace tidewell
