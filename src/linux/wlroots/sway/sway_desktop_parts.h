#pragma once
// The parts of a wlroots desktop that sway's IPC serves where sway runs: the frontmost
// application (the focused window's app_id and process, named by its desktop entry), moving
// the focused window (a floating one to a position, a tiled one to the output there), and
// display sleep (`output * dpms off`). Without sway each answers as a desktop that cannot:
// no frontmost application, no movable window, display sleep refused. Locking goes through
// logind (`loginctl lock-session`) either way; menus and controls stay with AT-SPI.
#include <memory>
#include <optional>
#include <string>

#include "core/platform/accessibility.h"
#include "core/platform/applications.h"
#include "core/platform/session_power.h"
#include "linux/common/apps/desktop_applications.h"
#include "linux/wlroots/sway/sway_ipc.h"

namespace tidewell::wlroots {

class SwayApplications final : public Applications {
public:
    // `ipc` none: not sway. `entries` must outlive this.
    SwayApplications(std::optional<SwayIpc> ipc, common::DesktopApplications& entries)
        : ipc_(std::move(ipc)), entries_(entries) {}

    std::vector<InstalledApp> installed() override { return entries_.installed(); }
    std::optional<std::string> identify(const std::string& location) override { return entries_.identify(location); }
    void launch(const std::string& location, std::function<void(bool)> done) override {
        entries_.launch(location, std::move(done));
    }
    std::optional<RunningApp> frontmost() override;

private:
    std::optional<SwayIpc> ipc_;
    common::DesktopApplications& entries_;
};

class SwayAccessibility final : public Accessibility {
public:
    // `ipc` none: not sway. `atspi` must outlive this.
    SwayAccessibility(std::optional<SwayIpc> ipc, Accessibility& atspi) : ipc_(std::move(ipc)), atspi_(atspi) {}

    std::optional<std::vector<MenuInfo>> menus(const RunningApp& app) override { return atspi_.menus(app); }
    // The focused window, when it belongs to `app`.
    std::unique_ptr<AccessibleWindow> focusedWindow(const RunningApp& app) override;
    std::unique_ptr<AccessibleElement> focusedElement(const RunningApp& app) override {
        return atspi_.focusedElement(app);
    }

private:
    std::optional<SwayIpc> ipc_;
    Accessibility& atspi_;
};

class SwaySessionPower final : public SessionPower {
public:
    explicit SwaySessionPower(std::optional<SwayIpc> ipc) : ipc_(std::move(ipc)) {}
    void lock() override;
    std::optional<std::string> sleepDisplay() override;
    void wakeDisplay() override;

    static constexpr const char* cannotSleep = "This display can’t be put to sleep from here.";

private:
    std::optional<SwayIpc> ipc_;
};

}  // namespace tidewell::wlroots
