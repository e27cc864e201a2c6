#pragma once
// Synthetic input through the XTest extension: pointer motion to root coordinates, buttons 1
// and 3, wheel buttons 4 to 7, and keys through the key table and the keyboard's mapping.
// Device modifiers become X modifier keys held around the key: Command -> Control,
// Shift -> Shift, Option -> Alt, Control -> Super.
#include <memory>

#include "linux/input/wheel.h"
#include "linux/input/x_connection.h"
#include "linux/input/x_keyboard.h"
#include "platform/event_poster.h"
#include "platform/loop.h"

namespace tidewell::x11 {

class XTestPoster : public EventPoster {
public:
    XTestPoster(std::shared_ptr<XConnection> connection, Loop& loop);

    std::optional<Point> pointerLocation() override;
    void post(const MouseEvent& event) override;
    void post(const ScrollEvent& event) override;
    void post(const KeyEvent& event) override;
    void postMedia(MediaKey key, bool down) override;

private:
    void moveTo(Point location);
    void click(std::uint8_t button, bool down);
    void modifiers(std::uint64_t flags, bool down);
    void typeText(const std::u16string& text);

    std::shared_ptr<XConnection> connection_;
    XKeyboard keyboard_;
    WheelAxis vertical_;
    WheelAxis horizontal_;
};

}  // namespace tidewell::x11
