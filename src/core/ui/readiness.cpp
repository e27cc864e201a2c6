/*
 * Reduces the sharing state to two flags, screen and input, and supplies the wording and settings
 * programs for each permission. Other views build on these flags to decide whether sharing can
 * start.
 */
#include "core/ui/readiness.h"

namespace tidewell {

std::string_view label(HostGrant grant) {
    return grant == HostGrant::screen ? "Screen Recording" : "Accessibility";
}

std::vector<std::vector<std::string_view>> settingsCommands(HostGrant grant) {
    if (grant == HostGrant::screen)
        return {{"gnome-control-center", "display"}, {"systemsettings", "kcm_kscreen"}};
    return {{"gnome-control-center", "universal-access"}, {"systemsettings", "kcm_access"}};
}

std::string noSettingsProgram(HostGrant grant) {
    return "No settings program for " + std::string(label(grant)) +
           " was found on this computer (neither GNOME’s nor KDE’s).";
}

std::string_view HostReadiness::summary() const {
    // Both must be tested first; the single checks below rely on the other flag being off.
    if (screen && input) return "Desktop, keyboard and pointer ready";
    if (screen) return "View only · Keyboard and pointer off";
    if (input) return "Trackpad only · No desktop video";
    return "Set up at least one permission";
}

HostReadiness readiness(const SharingState& state) {
    // Input needs the system permission and the user's switch: accessibility granted with allowed
    // off still counts as not ready.
    return {state.screenAccess, state.accessibility && state.allowed};
}

}  // namespace tidewell
