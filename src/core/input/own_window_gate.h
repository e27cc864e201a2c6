#pragma once
// Keeps the device's presses and key strokes off the host's own windows: those windows decide
// what the device may do, so the device must not operate them. The pointer still moves over
// them. A release whose press was kept back is kept back too; any other release goes through,
// so a button or key held before it reached one of those windows never sticks.
#include <bitset>
#include <cstdint>

#include "core/platform/event_poster.h"

namespace tidewell {

// Where input would land, asked just before each press.
class OwnWindowTargets {
public:
    virtual ~OwnWindowTargets() = default;
    // The host's own window, or the frame the desktop drew around it, is the topmost at this
    // point of the desktop.
    virtual bool ownWindowAt(Point location) = 0;
    // Key strokes would go to one of the host's own windows.
    virtual bool ownWindowFocused() = 0;
};

class OwnWindowGate final : public EventPoster {
public:
    // Both must outlive the gate.
    OwnWindowGate(EventPoster& events, OwnWindowTargets& targets) : events_(events), targets_(targets) {}

    std::optional<Point> pointerLocation() override { return events_.pointerLocation(); }
    void post(const MouseEvent& event) override;
    void post(const ScrollEvent& event) override;
    void post(const KeyEvent& event) override;
    void postMedia(MediaKey key, bool down) override { events_.postMedia(key, down); }  // for the system

private:
    void moveOnly(Point location);

    EventPoster& events_;
    OwnWindowTargets& targets_;
    std::bitset<2> heldBack_;      // by MouseButton
    std::bitset<128> keysHeldBack_;  // by key code, pressed and kept back
    std::bitset<128> keysPassed_;    // by key code, pressed and posted
};

}  // namespace tidewell
