#pragma once
// Synthetic input on KWin through its fake input: the pointer moved to desktop points (KWin
// takes the same global coordinates the displays report), evdev buttons, smooth scrolling, and
// keys as evdev codes that KWin reads through its own layout. Device modifiers become modifier
// keys held around the key, as elsewhere. Fake input has no keymap of the client's, so typed
// text is limited to what the layout has on its plain and shifted levels: other characters
// (accented letters a US layout lacks, €, emoji) are left out, and typing says so once.
// Everything goes out in posting order through the paced queue the wlroots poster uses.
#include <cstdint>
#include <optional>

#include "core/platform/event_poster.h"
#include "linux/kde/input/layout_keys.h"
#include "linux/wlroots/input/step_pacer.h"

struct org_kde_kwin_fake_input;

namespace tidewell::wlroots {
class MainLoopConnection;
}

namespace tidewell::kde {

class FakeInputPoster final : public EventPoster {
public:
    // Binds KWin's fake input on `connection` and asks KWin to let the host use it.
    explicit FakeInputPoster(wlroots::MainLoopConnection& connection);
    ~FakeInputPoster() override;

    // Whether KWin offered fake input and the layout could be read.
    bool ready() const { return input_ != nullptr && keys_.compiled(); }
    // Whether queued input has yet to go out.
    bool busy() const { return steps_.busy(); }
    // Characters of typed text that the layout has no key for, since the start.
    std::uint64_t untypable() const { return untypable_; }

    std::optional<Point> pointerLocation() override { return location_; }
    void post(const MouseEvent& event) override;
    void post(const ScrollEvent& event) override;
    void post(const KeyEvent& event) override;
    void postMedia(MediaKey key, bool down) override;

private:
    void moveTo(Point location);
    void key(common::Keysym keysym, bool down);
    void modifiers(std::uint64_t flags, bool down);
    void typeText(const std::u16string& text);

    wlroots::MainLoopConnection& connection_;
    org_kde_kwin_fake_input* input_ = nullptr;
    LayoutKeys keys_;
    std::optional<Point> location_;
    std::uint64_t untypable_ = 0;
    wlroots::StepPacer steps_;  // last: its steps use the rest
};

}  // namespace tidewell::kde
