#include "core/input/own_window_gate.h"

namespace tidewell {

void OwnWindowGate::moveOnly(Point location) { events_.post(MouseEvent{MouseEventType::moved, location}); }

void OwnWindowGate::post(const MouseEvent& event) {
    const std::size_t button = event.button == MouseButton::right ? 1 : 0;
    switch (event.type) {
    case MouseEventType::leftDown:
    case MouseEventType::rightDown:
        heldBack_[button] = targets_.ownWindowAt(event.location);
        if (heldBack_[button]) return moveOnly(event.location);
        break;
    case MouseEventType::leftUp:
    case MouseEventType::rightUp:
        if (heldBack_[button]) {
            heldBack_[button] = false;
            return moveOnly(event.location);
        }
        break;
    case MouseEventType::leftDragged:
        // Dragging what was never pressed is only moving.
        if (heldBack_[0]) return moveOnly(event.location);
        break;
    case MouseEventType::moved: break;
    }
    events_.post(event);
}

// Wheel turns are button presses too, and would turn a setting's list or slider.
void OwnWindowGate::post(const ScrollEvent& event) {
    if (targets_.ownWindowAt(event.location)) return moveOnly(event.location);
    events_.post(event);
}

void OwnWindowGate::post(const KeyEvent& event) {
    if (!event.text.empty()) {
        // Typed whole on the down event; the up event types nothing.
        if (event.down && targets_.ownWindowFocused()) return;
        events_.post(event);
        return;
    }
    if (event.code >= keysHeldBack_.size()) return events_.post(event);
    const std::size_t code = event.code;
    if (event.down) {
        // A repeat goes the way its first press went.
        if (!keysPassed_[code] && !keysHeldBack_[code]) {
            keysHeldBack_[code] = targets_.ownWindowFocused();
            keysPassed_[code] = !keysHeldBack_[code];
        }
        if (keysHeldBack_[code]) return;
    } else {
        const bool heldBack = keysHeldBack_[code];
        keysHeldBack_[code] = keysPassed_[code] = false;
        if (heldBack) return;
    }
    events_.post(event);
}

}  // namespace tidewell
