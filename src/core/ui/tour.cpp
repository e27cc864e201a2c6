/*
 * Works out what the setup sheet shows and what its buttons do, without drawing anything itself.
 * The primary button moves from welcome to permissions to pairing, and on the last page asks the
 * controller to refresh and start. What readiness() reports gates both the button and that start,
 * so access lost on the way leads back to the permissions page.
 */
#include "core/ui/tour.h"

namespace tidewell {

using Page = HostTour::Page;

TourStep HostTour::step(Page page) {
    switch (page) {
    case Page::welcome: return TourStep::welcome;
    case Page::permissions: return TourStep::host;
    case Page::pairing: return TourStep::pairing;
    }
    // Reached only by a value outside the enum, since each named page returns above.
    return TourStep::welcome;
}

std::string_view HostTour::title(Page page) {
    switch (page) {
    case Page::welcome: return "Meet Tidewell";
    case Page::permissions: return "Set up permissions";
    case Page::pairing: return "Ready to pair?";
    }
    return "";
}

std::string HostTour::stepLine() const {
    // Page counts from 1, so the cast gives the number shown: pairing is 3 and reads "Step 3 of
    // 3". Renumbering the enum would change this text.
    return "Step " + std::to_string(static_cast<int>(page)) + " of 3";
}

std::string_view HostTour::dismissLabel() const {
    return page == Page::welcome ? "Skip" : "Set up later";
}

void HostTour::back() {
    // The else keeps one press to one page: with two plain ifs, pairing would pass through
    // permissions straight to welcome. On welcome nothing changes.
    if (page == Page::pairing) page = Page::permissions;
    else if (page == Page::permissions) page = Page::welcome;
}

bool HostTour::showsNote(const SharingState& state) const {
    // Stays until everything is ready, while the primary button needs only anyReady(), so a partly
    // ready host can go on with the note still showing.
    return page != Page::welcome && !readiness(state).allReady();
}

bool HostTour::granted(HostGrant grant, const SharingState& state) {
    return grant == HostGrant::screen ? state.screenAccess : state.accessibility;
}

GrantRow HostTour::grant(HostGrant grant, const SharingState& state) const {
    GrantRow row;
    row.label = label(grant);
    const bool isGranted = granted(grant, state);
    row.icon = isGranted ? "checkmark-circle-fill" : "circle-dashed";
    row.showsButton = !isGranted;
    // The wording follows the last request, not the grant: after press(HostGrant::screen) the
    // screen row offers "Open Settings" while the input row still offers "Grant access".
    const bool asked = requested == grant;
    row.buttonLabel = asked ? "Open Settings" : "Grant access";
    row.accessibleName = std::string(asked ? "Open Settings for " : "Grant ") + std::string(row.label);
    return row;
}

GrantPress HostTour::press(HostGrant grant) {
    // Only the latest request is remembered. Pressing screen, input, then screen again asks the
    // system three times; pressing screen twice in a row opens the settings.
    if (requested == grant) return GrantPress::openSettings;
    requested = grant;
    return GrantPress::askSystem;
}

Hint HostTour::hint(const SharingState& state) const {
    // The first match wins, so a specific screenIssue goes ahead of the general advice below. The
    // returned text views that string, so `state` must outlive the Hint.
    if (requested == HostGrant::screen && !state.screenAccess && !state.screenIssue.empty())
        return {state.screenIssue, HintStyle::callout};
    if (requested == HostGrant::screen && !state.screenAccess)
        return {"Look under Screen & System Audio Recording. If already enabled, quit and reopen the host.",
                HintStyle::callout};
    if (requested == HostGrant::input && !state.accessibility)
        return {"If Tidewell Host is missing, click + in Accessibility and select it from Applications.",
                HintStyle::callout};
    if (state.accessibility && !state.allowed)
        return {"Turn on Keyboard and pointer above to control this computer. It starts off each time you reopen the host.",
                HintStyle::plain};
    return {"If the system asks you to quit and reopen, do that before pairing.", HintStyle::secondary};
}

// With a paired device the route counts as valid whatever was typed, matching showsRouteField,
// which hides the field then.
bool HostTour::validRoute(const SharingState& state) { return state.peers > 0 || state.routeValid; }

std::string_view HostTour::pairingLine(int number, const SharingState& state) {
    const bool paired = state.peers > 0;
    switch (number) {
    case 1:
        return paired ? "1. Join the same Wi-Fi or private VPN. Start sharing below and allow local network access if asked."
                      : "1. Join the same Wi-Fi or private VPN. On your iPhone or iPad, tap Pair a Mac and follow the network check.";
    case 2:
        return paired ? "2. For a saved device, open its desktop or pad. To add a device, click Pair another device and scan the code."
                      : "2. Click Start sharing below. Allow local network access if asked. Scan the code within two minutes.";
    case 3: return "3. Approve a new device only if all six digits match on both screens.";
    default: return "";
    }
}

std::optional<std::string> HostTour::issueLine(const SharingState& state) {
    // The first three checks mirror primaryEnabled on the pairing page, so a disabled button has
    // its reason shown. A message comes last and does not disable the button.
    if (!readiness(state).anyReady()) return "Go back to enable access first.";
    if (state.screens == 0) return "Connect a display to continue.";
    if (!validRoute(state)) return "Enter a valid hostname or IP address.";
    if (!state.message.empty()) return state.message;
    return std::nullopt;
}

std::string_view HostTour::primaryTitle(const SharingState& state) const {
    switch (page) {
    case Page::welcome: return "Set up permissions";
    case Page::permissions: return "Review pairing";
    case Page::pairing: return state.peers > 0 ? "Start sharing" : "Start sharing & show code";
    }
    return "";
}

bool HostTour::primaryEnabled(const SharingState& state) const {
    const bool any = readiness(state).anyReady();
    switch (page) {
    case Page::welcome: return true;
    case Page::permissions: return any;
    case Page::pairing: return any && validRoute(state) && state.screens > 0;
    }
    return false;
}

bool HostTour::advance(TourHost& host) {
    switch (page) {
    case Page::welcome: page = Page::permissions; return false;
    case Page::permissions: page = Page::pairing; return false;
    case Page::pairing: break;
    }
    // Refresh before reading the state, so the check below sees access as it is now and not as it
    // was when the page opened.
    host.refresh();
    if (!readiness(host.state()).anyReady()) {
        page = Page::permissions;
        return false;
    }
    host.start();
    // Read again after start(): if sharing did not begin, false keeps the sheet open on the
    // pairing page.
    return host.state().sharing;
}

}  // namespace tidewell
