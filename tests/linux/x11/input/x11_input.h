#pragma once
// Inputs on the test X servers: X11Input posts through XTest with every other seam faked;
// X11DesktopInput also reads applications, menus and windows from the desktop, and has the
// controller's desktop status over the same applications.
#include <cstdlib>
#include <memory>

#include "fakes/fake_input_platform.h"
#include "fakes/fake_audio_devices.h"
#include "fakes/fake_power_sources.h"
#include "core/input/input.h"
#include "linux/x11/capture/x11_displays.h"
#include "linux/common/apps/desktop_applications.h"
#include "linux/common/atspi/atspi_accessibility.h"
#include "linux/x11/connection.h"
#include "linux/x11/input/ewmh.h"
#include "linux/x11/input/xtest_poster.h"
#include "core/sharing/desktop_status.h"

namespace tidewell::testing {

struct X11Input {
    FakeInputPlatform fake;
    std::shared_ptr<x11::XConnection> connection = x11::XConnection::open();
    std::unique_ptr<x11::XTestPoster> poster;
    std::unique_ptr<x11::X11Displays> layout;
    std::shared_ptr<Input> input;

    X11Input() {
        if (!connection) return;
        poster = std::make_unique<x11::XTestPoster>(connection);
        layout = std::make_unique<x11::X11Displays>();
        input = Input::create({fake.loop, *poster, *layout, fake.power, fake.applications, fake.accessibility,
                               [] { return std::nullopt; }});
    }
    std::uint32_t display() { return layout->mainDisplay(); }
};

struct X11DesktopInput {
    FakeInputPlatform fake;
    std::shared_ptr<x11::XConnection> x;
    std::unique_ptr<x11::XTestPoster> poster;
    std::unique_ptr<x11::X11Displays> displays;
    std::shared_ptr<x11::EwmhDesktopWindows> windows;
    std::unique_ptr<common::DesktopApplications> applications;
    std::unique_ptr<common::AtspiAccessibility> accessibility;
    std::shared_ptr<Input> input;
    // The controller's view of the same desktop (the frontmost application).
    FakeAccessibilityPermission permission;
    FakePowerSources powerSources;
    FakeAudioDevices audioDevices;
    std::unique_ptr<DesktopStatus> status;

    // `display` empty: DISPLAY. Applications come from the desktop entries in `dataFolders`.
    // The Input runs on `loop` when given (a real main loop), else on the fake one.
    void open(const std::string& display, std::vector<std::string> dataFolders, Loop* loop = nullptr) {
        x = x11::XConnection::open(display.empty() ? nullptr : display.c_str());
        if (!x) return;
        poster = std::make_unique<x11::XTestPoster>(x);
        displays = std::make_unique<x11::X11Displays>(display);
        windows = std::make_shared<x11::EwmhDesktopWindows>(x);
        applications = std::make_unique<common::DesktopApplications>(fake.loop, windows, std::move(dataFolders));
        accessibility = std::make_unique<common::AtspiAccessibility>(windows);
        input = Input::create({loop ? *loop : fake.loop, *poster, *displays, fake.power, *applications, *accessibility,
                               [] { return std::nullopt; }});
        status = std::make_unique<DesktopStatus>(
            DesktopStatus::Seams{*displays, permission, *applications, powerSources, audioDevices});
    }
};

inline bool haveX11() { return std::getenv("TIDEWELL_TEST_X11") != nullptr; }

}  // namespace tidewell::testing
