#pragma once
// The main window's content: the situation panel, the primary button, the settings form.
#include <string>
#include <string_view>

#include "core/ui/readiness.h"
#include "core/ui/sharing_state.h"

namespace tidewell {

enum class Situation { request, invitation, status };
Situation situation(const SharingState& state);

// Request panel.
std::string requestTitle(const SharingState& state);    // "Pair with …?"

// Status panel.
enum class StatusActions { none, disconnect, pairAnother };
struct StatusPanel {
    std::string headline;
    std::string_view detail;
    StatusActions actions = StatusActions::none;
};
StatusPanel statusPanel(const SharingState& state);

// Invitation panel.
std::string expiresText(std::int64_t seconds);          // "Expires in 9s"
std::string_view copyLabel(bool copied);

// Header and route block.
bool showsReplay(bool hasReplay, const SharingState& state);
bool showsRouteBlock(const SharingState& state);
bool routeFieldEnabled(const SharingState& state);

enum class PrimaryAction { stop, setup, start };
struct PrimaryButton {
    std::string_view label;
    PrimaryAction action = PrimaryAction::start;
    bool operator==(const PrimaryButton&) const = default;
};
PrimaryButton primaryButton(const SharingState& state);

// A permission row of the "This computer" section.
enum class PermissionPress { openSettings, setup };
struct PermissionRow {
    std::string_view label;
    std::string_view icon;           // "checkmark-circle-fill" green / "circle-dashed" secondary
    bool showsButton = false;
    std::string_view buttonLabel;    // "Open Settings" while sharing, "Set up" otherwise
    std::string accessibleName;      // "Set up Screen Recording"
    PermissionPress press = PermissionPress::setup;
};
PermissionRow permissionRow(HostGrant grant, const SharingState& state);

std::string_view deskPadLabel(bool installed);
// The button of the extra display the desktop adds itself.
std::string_view ownExtraDisplayLabel(bool added);
// The extra-display button: only where the desktop can offer one, and not while sharing.
bool showsDeskPad(const SharingState& state);
bool showsScreenCaption(const SharingState& state);
// The caption under the permission rows while the screen cannot be read: why, where the desktop
// says, else how to grant it.
std::string_view screenCaption(const SharingState& state);
// Whether pressing a missing permission's "Open Settings" can help: not where the desktop says
// why the screen cannot be read, since no settings program grants that.
bool settingsCanGrant(HostGrant grant, const SharingState& state);
// Said while the screen is read where the desktop cannot keep the host's window out of the
// picture, so that the user can move it off the shared display.
inline constexpr std::string_view ownWindowsNotice =
    "The device can see this window: this desktop cannot keep it out of the picture. Move it off the "
    "shared display to keep it to yourself.";
bool showsOwnWindowsNotice(const SharingState& state);
bool inputToggleEnabled(const SharingState& state);
bool showsNoSavedDevices(const SharingState& state);
bool showsIntercomStop(const SharingState& state);

}  // namespace tidewell
