#pragma once
// The application shell: the tray menu, the automatic walkthrough and the login item.
#include <string>
#include <string_view>

#include "core/ui/sharing_state.h"
#include "core/ui/tour.h"

namespace tidewell {

// The tray icon: the display with an arrow while sharing, the pointer otherwise.
std::string_view trayIconName(const SharingState& state);

// First menu entry, not clickable.
std::string trayStatus(const SharingState& state);

// Third menu entry and what choosing it does.
std::string_view startStopLabel(const SharingState& state);

struct StartStopChoice {
    enum class Kind { stop, start, openWalkthrough } kind = Kind::stop;
    HostTour::Page page = HostTour::Page::permissions;   // for openWalkthrough
    bool operator==(const StartStopChoice&) const = default;
};
StartStopChoice startStopChoice(const SharingState& state);

// Whether showing the main window opens the walkthrough at its welcome page by itself.
bool opensWalkthroughByItself(bool walkthroughShown, bool seen, const SharingState& state);

// Login-item status. Linux has no approval step for autostart entries, so requiresApproval is
// never reported there; the rules keep it because they describe the dashboard as a whole.
enum class LoginStatus { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };
bool loginToggleOn(LoginStatus status);
bool showsReviewLoginItems(LoginStatus status);

}  // namespace tidewell
