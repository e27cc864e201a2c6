#pragma once
// The desktop's state and its installed applications as the controller polls and launches them.
#include <memory>

#include "input/input.h"
#include "platform/applications.h"
#include "platform/displays.h"
#include "sharing/parts.h"

namespace tidewell {

// Displays and Screen Recording from the display server; the rest through the injector.
class DesktopPart : public DesktopState {
public:
    DesktopPart(std::shared_ptr<Input> input, Displays& displays) : input_(std::move(input)), displays_(displays) {}
    std::vector<Screen> screens() override;
    std::uint32_t mainDisplay() override;
    std::optional<Rect> bounds(std::uint32_t display) override;
    bool screenAccess() override { return displays_.screenAccess(); }
    bool accessibility() override { return input_->trusted(); }
    std::optional<std::string> frontmostApp() override { return input_->frontmostName(); }
    std::optional<std::int64_t> batteryLevel() override { return input_->batteryLevel(); }
    std::map<std::uint32_t, std::string> loopbacks() override { return input_->loopbacks(); }

private:
    std::shared_ptr<Input> input_;
    Displays& displays_;
};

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
