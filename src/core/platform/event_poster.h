#pragma once
// Synthetic input posted at the lowest level the platform offers (XTest on X11), so that it
// reaches whatever window is under the pointer or has the keyboard focus.
#include <cstdint>
#include <optional>
#include <string>

#include "core/platform/geometry.h"

namespace tidewell {

// Numbered as the device protocol's platform numbers its mouse events.
enum class MouseEventType : std::uint8_t {
    leftDown = 1, leftUp = 2, rightDown = 3, rightUp = 4, moved = 5, leftDragged = 6
};
enum class MouseButton : std::uint8_t { left = 0, right = 1 };

struct MouseEvent {
    MouseEventType type = MouseEventType::moved;
    Point location;
    MouseButton button = MouseButton::left;
    // 1 for the first click of a series, 2 for the second of a double click, 0 for motion.
    int clickState = 0;
    bool operator==(const MouseEvent&) const = default;
};

// Pixel amounts; positive vertical scrolls up, positive horizontal scrolls left.
struct ScrollEvent {
    std::int32_t vertical = 0;
    std::int32_t horizontal = 0;
    Point location;
    bool operator==(const ScrollEvent&) const = default;
};

// Event flag bits of a key event.
namespace eventFlag {
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t alternate = 0x80000;
inline constexpr std::uint64_t control = 0x40000;
}  // namespace eventFlag

// One key going down or up. `code` is a virtual key code of the device's keyboard (0..127);
// a non-empty `text` means "type these UTF-16 units" instead, whatever the key and layout.
struct KeyEvent {
    std::uint16_t code = 0;
    bool down = true;
    std::uint64_t flags = 0;
    std::u16string text;
    bool operator==(const KeyEvent&) const = default;
};

// Media keys, numbered as the device protocol's platform numbers them.
enum class MediaKey : std::uint8_t {
    soundUp = 0, soundDown = 1, mute = 7, play = 16, next = 17, previous = 18
};

class EventPoster {
public:
    virtual ~EventPoster() = default;
    // Where the system has the pointer now; none when it cannot tell.
    virtual std::optional<Point> pointerLocation() = 0;
    virtual void post(const MouseEvent& event) = 0;
    virtual void post(const ScrollEvent& event) = 0;
    virtual void post(const KeyEvent& event) = 0;
    virtual void postMedia(MediaKey key, bool down) = 0;
};

}  // namespace tidewell
