#pragma once
// KDE's KWin: displays from xdg-output on a connection of their own; input through KWin's fake
// input and the clipboard through data control, both on one connection dispatched from the main
// loop; applications from desktop entries and menus through AT-SPI, which need no display
// server. KWin offers its screen only as screencasts, which give this host no pictures yet, so
// the screen source says that plainly.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/desktop_backend.h"
#include "core/platform/loop.h"
#include "linux/common/apps/desktop_applications.h"
#include "linux/common/atspi/atspi_accessibility.h"
#include "linux/kde/input/fake_input_poster.h"
#include "linux/wlroots/desktop/unable_parts.h"
#include "linux/wlroots/displays/wlroots_displays.h"
#include "linux/wlroots/input/input_globals.h"
#include "linux/wlroots/input/main_loop_connection.h"
#include "linux/wlroots/sway/sway_desktop_parts.h"

namespace tidewell::kde {

// Said when a stream of KWin's screen is asked for.
inline constexpr const char* noCaptureText = "This KDE session gives the host no pictures of its screen.";

class KdeDesktopBackend final : public DesktopBackend {
public:
    // None when the compositor cannot be reached. `waylandDisplay` empty: $WAYLAND_DISPLAY.
    // `loop` must outlive it.
    static std::unique_ptr<KdeDesktopBackend> open(Loop& loop, const std::string& waylandDisplay = {});

    std::shared_ptr<Displays> displays() override { return displays_; }
    std::shared_ptr<ScreenSource> screens() override { return screens_; }
    EventPoster& events() override {
        if (poster_) return *poster_;
        return unableEvents_;
    }
    SessionPower& power() override { return power_; }
    Applications& applications() override { return entries_; }
    Accessibility& accessibility() override { return accessibility_; }
    AccessibilityPermission& permission() override { return permission_; }
    // Data control's; none when KWin offers no data control (the toolkit's then).
    std::unique_ptr<Clipboard> clipboard() override;
    // A Wayland client cannot tell where its windows are, so they cannot be kept out (and the
    // device's presses cannot be kept off them).
    bool hidesOwnWindows() const override { return false; }
    void protectOwnWindows(std::function<std::vector<std::uint32_t>()>) override {}

    // The poster, when KWin gave the host a connection for input.
    FakeInputPoster* fakeInput() { return poster_.get(); }

private:
    KdeDesktopBackend(Loop& loop, std::shared_ptr<wlroots::WlrootsDisplays> displays, const std::string& waylandDisplay);

    class NoCapture final : public ScreenSource {
    public:
        std::unique_ptr<ScreenStream> open(const StreamSettings&, TaskQueue&, StreamHandlers) override {
            throw ScreenError(noCaptureText);
        }
    };

    // Input may post when KWin offered fake input.
    class InputPermission final : public AccessibilityPermission {
    public:
        explicit InputPermission(const FakeInputPoster* poster) : poster_(poster) {}
        bool trusted() override { return poster_ && poster_->ready(); }

    private:
        const FakeInputPoster* poster_;
    };

    std::shared_ptr<wlroots::WlrootsDisplays> displays_;
    std::shared_ptr<NoCapture> screens_ = std::make_shared<NoCapture>();
    std::unique_ptr<wlroots::MainLoopConnection> input_;  // none when the compositor did not answer
    std::unique_ptr<wlroots::InputGlobals> globals_;
    std::unique_ptr<FakeInputPoster> poster_;
    wlroots::UnableEvents unableEvents_;
    wlroots::SwaySessionPower power_{std::nullopt};  // locks through logind; no display sleep
    common::DesktopApplications entries_;
    common::AtspiAccessibility accessibility_;
    InputPermission permission_;
};

}  // namespace tidewell::kde
