#pragma once
// The two permissions the host needs and what is ready to share.
#include <string>
#include <string_view>
#include <vector>

#include "core/ui/sharing_state.h"

namespace tidewell {

enum class HostGrant { screen, input };

// The permission's name as shown: "Screen Recording" or "Accessibility".
std::string_view label(HostGrant grant);

// Programs (with arguments) that open the desktop's settings closest to the permission, tried
// in order; the first one installed is started. Linux has no privacy pane for either stand-in,
// so these are the display and accessibility settings of GNOME and KDE.
std::vector<std::vector<std::string_view>> settingsCommands(HostGrant grant);
// Said when none of those programs is installed.
std::string noSettingsProgram(HostGrant grant);

struct HostReadiness {
    bool screen = false;   // Screen Recording granted
    bool input = false;    // Accessibility granted and "Keyboard and pointer" on

    bool anyReady() const { return screen || input; }
    bool allReady() const { return screen && input; }
    std::string_view summary() const;
};

HostReadiness readiness(const SharingState& state);

}  // namespace tidewell
