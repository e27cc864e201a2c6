/*
 * Turns the sharing state into the main window's panels, labels and enabled flags. Several rules
 * are ordered tests in which the first match wins, so their order is the priority between
 * conditions that can hold together. Whether sharing may start comes from the same readiness rule
 * for the status panel and the primary button, which keeps the two in step.
 */
#include "core/ui/dashboard.h"

namespace tidewell {

Situation situation(const SharingState& state) {
    // A device waiting for approval comes before an open invitation: with both set, the request
    // panel is shown.
    if (state.request) return Situation::request;
    return state.invite ? Situation::invitation : Situation::status;
}

std::string requestTitle(const SharingState& state) {
    return "Pair with " + state.request.value_or("") + "?";
}

StatusPanel statusPanel(const SharingState& state) {
    // Tested before sharing, since a connected device would otherwise be hidden behind "Ready to
    // connect".
    if (state.active) return {*state.active, "Connected to this computer.", StatusActions::disconnect};
    if (state.sharing)
        return {"Ready to connect", "Pair from your iPhone or iPad on Wi-Fi or a private VPN.",
                StatusActions::pairAnother};
    // The headline is the same as in the last case; only the advice changes to the permissions.
    if (!readiness(state).allReady())
        return {"Sharing is off",
                "Review permissions before pairing. Choose desktop access, the trackpad or both.",
                StatusActions::none};
    return {"Sharing is off", "Pair from your iPhone or iPad on Wi-Fi or a private VPN.",
            StatusActions::none};
}

std::string expiresText(std::int64_t seconds) { return "Expires in " + std::to_string(seconds) + "s"; }

std::string_view copyLabel(bool copied) { return copied ? "Copied on this computer" : "Copy pairing code"; }

bool showsReplay(bool hasReplay, const SharingState& state) { return hasReplay && !state.sharing; }
bool showsRouteBlock(const SharingState& state) { return !state.invite; }
bool routeFieldEnabled(const SharingState& state) { return !state.active; }

PrimaryButton primaryButton(const SharingState& state) {
    // Tested before readiness, so that sharing can still be stopped after a permission is lost.
    if (state.sharing) return {"Stop sharing", PrimaryAction::stop};
    if (!readiness(state).allReady()) return {"Review permissions", PrimaryAction::setup};
    return {"Start sharing", PrimaryAction::start};
}

PermissionRow permissionRow(HostGrant grant, const SharingState& state) {
    PermissionRow row;
    row.label = label(grant);
    // Looks at the system permission alone. Readiness also needs the allowed switch, so with that
    // off the Accessibility row shows as granted while the primary button still says "Review
    // permissions".
    const bool granted = grant == HostGrant::screen ? state.screenAccess : state.accessibility;
    row.icon = granted ? "checkmark-circle-fill" : "circle-dashed";
    row.showsButton = !granted;
    row.buttonLabel = state.sharing ? "Open Settings" : "Set up";
    row.accessibleName = "Set up " + std::string(row.label);
    // Follows the same condition as the button's label; change both together, or the button will
    // do something other than it says.
    row.press = state.sharing ? PermissionPress::openSettings : PermissionPress::setup;
    return row;
}

std::string_view deskPadLabel(bool installed) {
    return installed ? "Open DeskPad for an extra display" : "Get DeskPad for an extra display ↗";
}

std::string_view ownExtraDisplayLabel(bool added) {
    return added ? "Remove the extra display" : "Add an extra display";
}

bool showsDeskPad(const SharingState& state) { return state.extraDisplayOffered && !state.sharing; }
bool showsScreenCaption(const SharingState& state) { return !state.screenAccess; }

std::string_view screenCaption(const SharingState& state) {
    // The returned view points into the state's own string, so it must not be used after the state
    // is changed or destroyed. The fallback is a literal and has no such limit.
    if (!state.screenIssue.empty()) return state.screenIssue;
    return "After granting screen access, quit and reopen Tidewell. The pad can work without video.";
}

bool settingsCanGrant(HostGrant grant, const SharingState& state) {
    // The screen issue affects only the screen permission; for input the answer is true even when
    // an issue is set.
    return grant != HostGrant::screen || state.screenIssue.empty();
}

// Without screen access there is no picture for the window to appear in, so both flags are needed.
bool showsOwnWindowsNotice(const SharingState& state) { return state.ownWindowsInPicture && state.screenAccess; }
bool inputToggleEnabled(const SharingState& state) { return state.accessibility; }
bool showsNoSavedDevices(const SharingState& state) { return state.peers == 0; }
bool showsIntercomStop(const SharingState& state) { return state.talk.id.has_value(); }

}  // namespace tidewell
