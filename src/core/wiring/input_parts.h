#pragma once
// The real input injector and the desktop's state behind the controller's faces.
#include <memory>

#include "input/input.h"
#include "platform/applications.h"
#include "platform/displays.h"
#include "sharing/parts.h"

namespace tidewell {

class InputPart : public InputControl {
public:
    explicit InputPart(std::shared_ptr<Input> input) : input_(std::move(input)) {}
    void pointer(PointerAction action, double x, double y, std::uint32_t display) override {
        input_->pointer(action, x, y, display);
    }
    std::optional<PointerMove> lastMove() const override { return input_->lastMove(); }
    void key(std::uint16_t code, std::int64_t modifiers) override { input_->key(code, modifiers); }
    void type(const std::string& text) override { input_->type(text); }
    void action(SystemAction action, std::uint32_t display, Reply reply) override {
        input_->action(action, display, reply);
    }
    void open(const std::string& appId, Reply reply) override { input_->open(appId, std::move(reply)); }
    bool fill(const std::string& text, const std::string& app) override { return input_->fill(text, app); }

private:
    std::shared_ptr<Input> input_;
};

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
