#pragma once
// The application launcher behind the controller's face: installed applications by desktop id.
#include <memory>

#include "core/platform/applications.h"
#include "core/sharing/parts.h"

namespace tidewell {

// Installed applications by desktop entry id ("name.desktop"), where the user's own entries
// override the system's, as the XDG menu rules have it.
class LauncherPart : public AppLauncher {
public:
    static constexpr const char* notStarted = "The application could not be started.";
    explicit LauncherPart(Applications& applications) : applications_(applications) {}
    std::optional<std::string> find(const std::string& desktopId) override;
    void launch(const std::string& location, Launched done) override;

private:
    Applications& applications_;
};

}  // namespace tidewell
