#pragma once
// What a wlroots desktop cannot do for the host (yet): each answers plainly that it can't.
#include <optional>
#include <string>

#include "core/platform/accessibility.h"
#include "core/platform/event_poster.h"
#include "core/platform/session_power.h"

namespace tidewell::wlroots {

class UnableEvents final : public EventPoster {
public:
    std::optional<Point> pointerLocation() override { return std::nullopt; }
    void post(const MouseEvent&) override {}
    void post(const ScrollEvent&) override {}
    void post(const KeyEvent&) override {}
    void postMedia(MediaKey, bool) override {}
};

class UnablePermission final : public AccessibilityPermission {
public:
    bool trusted() override { return false; }
};

class UnablePower final : public SessionPower {
public:
    void lock() override {}
    std::optional<std::string> sleepDisplay() override { return "This display can’t be put to sleep from here."; }
    void wakeDisplay() override {}
};

}  // namespace tidewell::wlroots
