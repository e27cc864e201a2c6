/*
 * Decides the tray's icon and entries, when the walkthrough opens unasked, and how the login item
 * appears. Sharing is tested ahead of readiness, so a running session can be stopped whatever the
 * permissions are.
 */
#include "core/ui/shell.h"

#include "core/ui/readiness.h"

namespace tidewell {

std::string_view trayIconName(const SharingState& state) {
    return state.sharing ? "display-arrow-down" : "cursor-arrow";
}

std::string trayStatus(const SharingState& state) {
    if (state.active) return *state.active;
    return state.sharing ? "Ready to connect" : "Sharing off";
}

std::string_view startStopLabel(const SharingState& state) {
    if (state.sharing) return "Stop sharing";
    return readiness(state).allReady() ? "Start sharing" : "Review permissions…";
}

StartStopChoice startStopChoice(const SharingState& state) {
    using Kind = StartStopChoice::Kind;
    if (state.sharing) return {Kind::stop};
    const bool ready = readiness(state).allReady();
    // Starting also needs a paired device. Ready with no peers opens the pairing page; three peers
    // but a missing permission opens the permissions page.
    if (ready && state.peers > 0) return {Kind::start};
    return {Kind::openWalkthrough, ready ? HostTour::Page::pairing : HostTour::Page::permissions};
}

bool opensWalkthroughByItself(bool walkthroughShown, bool seen, const SharingState& state) {
    // All five conditions must hold; a pending message alone is enough to keep the walkthrough
    // closed.
    return !walkthroughShown && !seen && state.peers == 0 && !state.sharing &&
           state.message.empty();
}

bool loginToggleOn(LoginStatus status) { return status == LoginStatus::enabled; }

bool showsReviewLoginItems(LoginStatus status) { return status == LoginStatus::requiresApproval; }

}  // namespace tidewell
