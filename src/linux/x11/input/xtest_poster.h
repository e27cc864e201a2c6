#pragma once
// Synthetic input through the XTest extension: pointer motion to root coordinates, buttons 1
// and 3, wheel buttons 4 to 7, and keys through the key table and the keyboard's mapping.
// Device modifiers become X modifier keys held around the key: Command -> Control,
// Shift -> Shift, Option -> Alt, Control -> Super.
// Keys and text go to the keyboard thread; pointer events are posted at once, unless keyboard
// work is still under way, when they queue behind it so a click never overtakes typed text.
// Text waiting to be typed is bounded: a device sending text faster than it can be typed loses
// what is over the bound instead of growing the host.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

#include "linux/x11/input/keyboard_thread.h"
#include "core/input/wheel.h"
#include "linux/x11/connection.h"
#include "core/platform/event_poster.h"

namespace tidewell::x11 {

class XTestPoster : public EventPoster {
public:
    explicit XTestPoster(std::shared_ptr<XConnection> connection);

    std::optional<Point> pointerLocation() override;
    void post(const MouseEvent& event) override;
    void post(const ScrollEvent& event) override;
    void post(const KeyEvent& event) override;
    void postMedia(MediaKey key, bool down) override;

    // Whether keyboard work is still queued or running.
    bool typing();
    // UTF-16 units posted as text and not yet typed.
    std::size_t textWaiting() const { return textWaiting_; }
    static constexpr std::size_t maxTextWaiting = 32 * 1024;

private:
    using PointerSteps = std::function<void(XConnection&)>;
    void pointer(PointerSteps steps);
    bool keyboard(KeyboardThread::Job job);

    std::shared_ptr<XConnection> connection_;
    std::atomic<std::size_t> textWaiting_ = 0;  // before keyboard_: its jobs count it down
    std::unique_ptr<KeyboardThread> keyboard_;
    WheelAxis vertical_;
    WheelAxis horizontal_;
};

}  // namespace tidewell::x11
