#pragma once
// Synthetic input on a wlroots compositor: a virtual pointer moved absolutely across the whole
// output layout (the desktop points the displays report), buttons and wheel, and a virtual
// keyboard with the host's own keymap for keys and typed text. Device modifiers become
// modifier keys held around the key, as on X11: Command -> Control, Shift -> Shift,
// Option -> Alt, Control -> Super.
// Everything goes out in posting order through one paced queue (step_pacer.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/platform/event_poster.h"
#include "linux/wlroots/input/step_pacer.h"
#include "linux/wlroots/input/typing_keymap.h"
#include "linux/wlroots/input/virtual_keyboard.h"
#include "core/input/wheel.h"

struct zwlr_virtual_pointer_v1;

namespace tidewell::wlroots {

class MainLoopConnection;
struct InputGlobals;

class WaylandEventPoster : public EventPoster {
public:
    // The display rectangles, in desktop points, that the pointer's absolute motion spans.
    using Layout = std::function<std::vector<Rect>()>;

    WaylandEventPoster(MainLoopConnection& connection, const InputGlobals& globals, Layout layout);
    ~WaylandEventPoster() override;

    // Where the host last put the pointer: no request reads it back.
    std::optional<Point> pointerLocation() override { return location_; }
    void post(const MouseEvent& event) override;
    void post(const ScrollEvent& event) override;
    void post(const KeyEvent& event) override;
    void postMedia(MediaKey key, bool down) override;

    // Whether the compositor offered a virtual pointer and keyboard.
    bool pointerReady() const { return pointer_ != nullptr; }
    bool keyboardReady() const { return keyboard_ != nullptr; }
    // Whether queued input has yet to go out.
    bool busy() const { return steps_.busy(); }

    static constexpr std::size_t maxQueued = StepPacer::maxQueued;

private:
    void queue(StepPacer::Step step) { steps_.queue(std::move(step)); }
    void start() { steps_.start(); }
    void moveTo(Point location);
    void modifiers(std::uint64_t flags, bool down);
    void typeText(const std::u16string& text);

    MainLoopConnection& connection_;
    Layout layout_;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    TypingKeymap keymap_;
    std::unique_ptr<VirtualKeyboard> keyboard_;
    std::optional<Point> location_;
    WheelAxis vertical_;
    WheelAxis horizontal_;
    StepPacer steps_;  // last: its steps use the rest
};

}  // namespace tidewell::wlroots
