#pragma once
// The parts of a wlroots desktop that sway's IPC serves where sway runs: the focused window
// (its app_id and process, which the desktop entries name), moving it (a floating one to a
// position, a tiled one to the output there), and display sleep (`output * dpms off`). Without
// sway there are no such windows and display sleep is refused. Locking goes through logind
// (`loginctl lock-session`) either way; menus and controls stay with AT-SPI.
#include <QJsonObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/platform/accessibility.h"
#include "core/platform/desktop_windows.h"
#include "core/platform/session_power.h"
#include "linux/wlroots/sway/sway_ipc.h"

namespace tidewell::wlroots {

// The command that moves window `id` of `tree` to `topLeft`; none when it is not in the tree or
// no output is there.
std::optional<std::string> moveCommand(const QJsonObject& tree, std::int64_t id, Point topLeft);

// The focused window and moving it, from sway's tree. Handed to the desktop entries (which name
// the frontmost application by it) and to AT-SPI (which moves windows through it), as the X11
// backend hands them its EWMH windows.
class SwayDesktopWindows final : public DesktopWindows {
public:
    explicit SwayDesktopWindows(SwayIpc ipc) : ipc_(std::move(ipc)) {}

    std::optional<FrontWindow> front() override;
    std::unique_ptr<AccessibleWindow> frontHandle() override;

private:
    SwayIpc ipc_;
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
