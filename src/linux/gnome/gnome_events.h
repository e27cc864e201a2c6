#pragma once
// Input into a GNOME session through the remote-desktop session: the pointer moves absolutely
// in the stream of the display it is aimed at, buttons are evdev buttons, scrolls are smooth
// (pixels) or wheel steps (whole steps), keys go by key code with the X11 backend's key table
// and modifier mapping, text goes by key symbol. Characters the layout lacks are pasted: the
// text goes on the clipboard, Control+V goes out, and what the clipboard held comes back.
// Everything runs in posting order on the main thread; waits (the session's start, a stream's
// recording, a paste) hold back what follows.
#include <optional>

#include "core/platform/event_poster.h"
#include "core/platform/loop.h"
#include "linux/gnome/gnome_clipboard.h"
#include "linux/gnome/keymap.h"
#include "linux/gnome/mutter_displays.h"
#include "linux/gnome/remote_session.h"
#include "linux/gnome/step_queue.h"
#include "core/input/wheel.h"

namespace tidewell::gnome {

class GnomeEvents final : public EventPoster {
public:
    GnomeEvents(RemoteSession& session, MutterDisplays& displays, GnomeClipboard& clipboard);

    // No API reads the pointer back: this is where the host last put it.
    std::optional<Point> pointerLocation() override { return last_; }
    void post(const MouseEvent& event) override;
    void post(const ScrollEvent& event) override;
    void post(const KeyEvent& event) override;
    void postMedia(MediaKey key, bool down) override;

    // The layout mutter types with, when the desktop tells it.
    void useKeymap(Keymap keymap) { keymap_ = std::move(keymap); }

private:
    void aim(Point location, StepQueue::Next next);
    void key(Keysym keysym, bool down);
    void keysym(Keysym keysym, bool down);
    void button(std::uint32_t code, bool down);
    void type(std::u32string text, std::size_t from, StepQueue::Next next);
    void paste(const std::u32string& text, StepQueue::Next next);
    // Runs `step` once the session runs; dropped (with the next step starting) when it cannot.
    void started(StepQueue::Step step);

    RemoteSession& session_;
    MutterDisplays& displays_;
    GnomeClipboard& clipboard_;
    Keymap keymap_ = Keymap::standard();
    StepQueue steps_;
    std::optional<Point> last_;
    WheelAxis vertical_;
    WheelAxis horizontal_;
};

}  // namespace tidewell::gnome
