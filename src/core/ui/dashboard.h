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
// The extra-display button: only where the desktop can offer one, and not while sharing.
bool showsDeskPad(const SharingState& state);
bool showsScreenCaption(const SharingState& state);
bool inputToggleEnabled(const SharingState& state);
bool showsNoSavedDevices(const SharingState& state);
bool showsIntercomStop(const SharingState& state);

}  // namespace tidewell
