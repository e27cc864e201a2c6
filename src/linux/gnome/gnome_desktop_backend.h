#pragma once
// The GNOME desktop on Wayland, through mutter's own D-Bus services on the host's one bus
// connection: displays from the display configuration, pictures and input through one
// remote-desktop session with its screen cast, the clipboard of that session, session power
// through mutter, applications from desktop entries and menus through AT-SPI. Wayland tells
// no client where its windows are, so the host's own windows cannot be kept out of the
// pictures or out of reach here.
#include <memory>

#include "core/platform/desktop_backend.h"
#include "core/platform/loop.h"
#include "linux/common/apps/desktop_applications.h"
#include "linux/common/atspi/atspi_accessibility.h"
#include "linux/gnome/bus.h"
#include "linux/gnome/gnome_clipboard.h"
#include "linux/gnome/gnome_events.h"
#include "linux/gnome/gnome_screens.h"
#include "linux/gnome/gnome_session_power.h"
#include "linux/gnome/gnome_virtual_displays.h"
#include "linux/gnome/keymap_watch.h"
#include "linux/gnome/mutter_displays.h"
#include "linux/gnome/remote_session.h"

namespace tidewell::gnome {

class GnomeDesktopBackend final : public DesktopBackend {
public:
    // None when mutter's display configuration does not answer on the session bus. `loop` must
    // outlive the backend; `consumer` turns a PipeWire node into a stream.
    static std::unique_ptr<GnomeDesktopBackend> open(Loop& loop, NodeConsumer consumer);
    ~GnomeDesktopBackend() override;

    std::shared_ptr<Displays> displays() override { return displays_; }
    std::shared_ptr<ScreenSource> screens() override { return screens_; }
    EventPoster& events() override { return *events_; }
    SessionPower& power() override { return power_; }
    Applications& applications() override { return applications_; }
    Accessibility& accessibility() override { return accessibility_; }
    AccessibilityPermission& permission() override { return permission_; }
    std::unique_ptr<Clipboard> clipboard() override;
    // mutter's virtual monitor, where the host can consume pictures to keep one alive.
    VirtualDisplays* virtualDisplays() override { return virtual_.get(); }
    bool hidesOwnWindows() const override { return false; }
    void protectOwnWindows(std::function<std::vector<std::uint32_t>()>) override {}

    RemoteSession& session() { return *session_; }

private:
    GnomeDesktopBackend(Loop& loop, std::shared_ptr<Bus> bus, bool offered, NodeConsumer consumer);

    // Input may be posted when mutter offers remote desktop and its last session start was
    // not refused.
    class Permission final : public AccessibilityPermission {
    public:
        Permission(bool offered, const RemoteSession& session) : offered_(offered), session_(session) {}
        bool trusted() override { return offered_ && !session_.refused(); }

    private:
        bool offered_;
        const RemoteSession& session_;
    };

    std::shared_ptr<Bus> bus_;
    std::shared_ptr<MutterDisplays> displays_;
    std::unique_ptr<RemoteSession> session_;
    std::unique_ptr<GnomeClipboard> clipboard_;
    std::unique_ptr<GnomeEvents> events_;
    std::unique_ptr<KeymapWatch> keymap_;
    std::shared_ptr<GnomeScreens> screens_;
    GnomeSessionPower power_;
    common::DesktopApplications applications_;
    common::AtspiAccessibility accessibility_;
    Permission permission_;
    std::unique_ptr<GnomeVirtualDisplays> virtual_;  // null without a consumer or remote desktop
};

}  // namespace tidewell::gnome
