#pragma once
// The evdev button a device's mouse event presses or releases, as Wayland's input protocols
// take it; none for motion.
#include <linux/input-event-codes.h>

#include <cstdint>
#include <optional>

#include "core/platform/event_poster.h"

namespace tidewell::wlroots {

struct EvdevButton {
    std::uint32_t code;
    bool down;
};

inline std::optional<EvdevButton> evdevButton(MouseEventType type) {
    switch (type) {
    case MouseEventType::leftDown: return EvdevButton{BTN_LEFT, true};
    case MouseEventType::leftUp: return EvdevButton{BTN_LEFT, false};
    case MouseEventType::rightDown: return EvdevButton{BTN_RIGHT, true};
    case MouseEventType::rightUp: return EvdevButton{BTN_RIGHT, false};
    case MouseEventType::moved:
    case MouseEventType::leftDragged: break;
    }
    return std::nullopt;
}

}  // namespace tidewell::wlroots
