// Input through XTest arrives at an X client as the expected events.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <string>

#include "linux/common/audio/pulse_audio.h"
#include "linux/x11/desktop/x11_desktop_backend.h"
#include "core/sharing/desktop_status.h"
#include "linux/x11/input/xtest_permission.h"
#include "linux/x11/input/recording_window.h"
#include "linux/x11/input/x11_input.h"

namespace tidewell::testing {
namespace {

using Kind = RecordedEvent::Kind;

// Each test sends input through X11Input and compares what a separate recording client received
// from the server. The fixture is built anew for every test, so no pointer position recorded or
// scroll remainder held in one Input reaches the next.
class XTestInput : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp and keeps the test body from running, so the bodies may use
        // the recorder and the input unchecked.
        if (!haveX11()) GTEST_SKIP() << "no test X server (TIDEWELL_TEST_X11 unset)";
        recorder = RecordingWindow::open();
        ASSERT_TRUE(recorder);
        // Without a connection X11Input leaves its input and layout null, so this check has to
        // come before display(), which dereferences the layout.
        ASSERT_TRUE(x.input);
        ASSERT_TRUE(x11::XTestPermission(x.connection).trusted());
        display = x.display();
        // The tests work out expected pixels from these bounds; an empty area would make those
        // positions meaningless.
        ASSERT_FALSE(isEmpty(x.input->bounds(display)));
    }

    // The button and key events (motion left out) once `count` of them have arrived.
    std::vector<RecordedEvent> presses(std::size_t count) {
        // Used twice: the wait counts only presses and releases, and its result is filtered again
        // because the recorder hands back motion as well. Aiming causes motion, so a plain size
        // check could end the wait too early.
        auto pressesIn = [](const std::vector<RecordedEvent>& all) {
            std::vector<RecordedEvent> out;
            for (const auto& e : all)
                if (e.kind != Kind::motion) out.push_back(e);
            return out;
        };
        return pressesIn(recorder->waitFor([&](const auto& all) { return pressesIn(all).size() >= count; }));
    }

    X11Input x;
    std::unique_ptr<RecordingWindow> recorder;
    std::uint32_t display = 0;
};

// A recorded button event cut down to what the tests compare. Expected positions come from display
// bounds or the pointer location, so x and y are compared as screen pixels.
struct Button {
    Kind kind;
    unsigned button;
    int x;
    int y;
};

// Keeps arrival order, which the comparisons rely on. Wheel steps pass too, since X reports them
// as button presses and releases.
std::vector<Button> buttons(const std::vector<RecordedEvent>& events) {
    std::vector<Button> out;
    for (const auto& e : events)
        if (e.kind == Kind::buttonPress || e.kind == Kind::buttonRelease) out.push_back({e.kind, e.detail, e.x, e.y});
    return out;
}

// Lets whole vectors of Button be compared, so a missing, extra or reordered event fails the test.
bool operator==(const Button& a, const Button& b) {
    return a.kind == b.kind && a.button == b.button && a.x == b.x && a.y == b.y;
}
// Gives readable failures such as "press 1 at 480,540". Everything but a press prints as a
// release, which holds because buttons() lets only those two kinds through.
void PrintTo(const Button& b, std::ostream* os) {
    *os << (b.kind == Kind::buttonPress ? "press " : "release ") << b.button << " at " << b.x << "," << b.y;
}

// Only aim carries a position; the clicks pass 0, 0 and must land where the pointer already is. On
// a 1920 by 1080 display at the origin that is 480,540.
TEST_F(XTestInput, TapAndDoubleClickArriveAsButtonOnePairs) {
    x.input->pointer(PointerAction::aim, 0.25, 0.5, display);
    x.input->pointer(PointerAction::click, 0, 0, display);
    x.input->pointer(PointerAction::doubleClick, 0, 0, display);
    x.input->pointer(PointerAction::secondary, 0, 0, display);
    const Rect area = x.input->bounds(display);
    const int px = static_cast<int>(area.x + area.width / 4);
    const int py = static_cast<int>(area.y + area.height / 2);
    // Two events for the click, four for the double click and two for the secondary click make
    // eight.
    EXPECT_EQ(buttons(presses(8)),
              (std::vector<Button>{{Kind::buttonPress, 1, px, py}, {Kind::buttonRelease, 1, px, py},
                                   {Kind::buttonPress, 1, px, py}, {Kind::buttonRelease, 1, px, py},
                                   {Kind::buttonPress, 1, px, py}, {Kind::buttonRelease, 1, px, py},
                                   {Kind::buttonPress, 3, px, py}, {Kind::buttonRelease, 3, px, py}}));
}

TEST_F(XTestInput, DragMovesWithTheButtonHeld) {
    x.input->pointer(PointerAction::aim, 0.5, 0.5, display);
    // Read back after the aim, so the drag is measured from where the pointer really stands. The
    // move that follows is relative: 100, 50 is added to this point.
    const Point start = *x.poster->pointerLocation();
    x.input->pointer(PointerAction::down, 0, 0, display);
    x.input->pointer(PointerAction::move, 100, 50, display);
    x.input->pointer(PointerAction::up, 0, 0, display);
    // The number of motion events is not fixed, so the wait ends on the release, the last event
    // the drag sends.
    const auto events = recorder->waitFor([](const auto& all) {
        return !all.empty() && all.back().kind == Kind::buttonRelease;
    });
    const int sx = static_cast<int>(start.x);
    const int sy = static_cast<int>(start.y);
    EXPECT_EQ(buttons(events), (std::vector<Button>{{Kind::buttonPress, 1, sx, sy},
                                                    {Kind::buttonRelease, 1, sx + 100, sy + 50}}));
    // Only motion at the target counts, and its state must include button 1. Comparing the press
    // and release alone would not show that the pointer moved while the button was down.
    bool draggedThere = false;
    for (const auto& e : events)
        if (e.kind == Kind::motion && e.x == sx + 100 && e.y == sy + 50) draggedThere = (e.state & XCB_BUTTON_MASK_1) != 0;
    EXPECT_TRUE(draggedThere) << "no motion with button 1 held at the drag target";
    EXPECT_FALSE(x.input->dragging());
}

// A step is 50 px: 120 gives two and leaves 20, and 20 + 30 gives the third. In the last call a
// kept remainder would make 20 - 60 = -40, too little for a step, so the final 5 in the list shows
// that it was dropped.
TEST_F(XTestInput, ScrollBecomesWheelStepsKeepingTheRemainderUntilItTurns) {
    x.input->pointer(PointerAction::aim, 0.5, 0.5, display);
    x.input->pointer(PointerAction::scroll, 0, 120, display);  // two steps up, 20 px left over
    x.input->pointer(PointerAction::scroll, 0, 30, display);   // with the 20 px: one more step
    x.input->pointer(PointerAction::scroll, -60, 0, display);  // one step right, -10 px kept
    x.input->pointer(PointerAction::scroll, 0, -50, display);  // one step down
    x.input->pointer(PointerAction::scroll, 0, 120, display);  // two steps up, 20 px left over
    x.input->pointer(PointerAction::scroll, 0, -60, display);  // turning back: the 20 px are dropped
    std::vector<unsigned> wheel;
    // Eight steps, each a press and a release, make 16 events. Buttons 4 and 5 are up and down, 7
    // is right.
    for (const auto& b : buttons(presses(16)))
        if (b.kind == Kind::buttonPress) wheel.push_back(b.button);
    EXPECT_EQ(wheel, (std::vector<unsigned>{4, 4, 4, 7, 5, 4, 4, 5}));
}

// Command arrives as Control and control as Super. Modifiers go down before the key and come up
// after it in reverse order, which is why A is the capital symbol on its release too.
TEST_F(XTestInput, KeyPressHoldsTheMappedModifiers) {
    x.input->key(0x00, modifier::command | modifier::shift);  // the A key
    x.input->key(0x7E, modifier::control);                     // up arrow
    // Six events for A with two modifiers, four for the arrow with one.
    const auto events = presses(10);
    struct Key {
        Kind kind;
        std::uint32_t keysym;
        bool operator==(const Key&) const = default;
    };
    std::vector<Key> keys;
    for (const auto& e : events) keys.push_back({e.kind, e.keysym});
    EXPECT_EQ(keys, (std::vector<Key>{{Kind::keyPress, XK_Control_L}, {Kind::keyPress, XK_Shift_L},
                                      {Kind::keyPress, XK_A}, {Kind::keyRelease, XK_A},
                                      {Kind::keyRelease, XK_Shift_L}, {Kind::keyRelease, XK_Control_L},
                                      {Kind::keyPress, XK_Super_L}, {Kind::keyPress, XK_Up},
                                      {Kind::keyRelease, XK_Up}, {Kind::keyRelease, XK_Super_L}}))
        << "as many events as expected but not those";
    // The comparison above does not stop the test when it fails, so the size is checked before
    // indexing.
    ASSERT_GE(events.size(), 3u);
    // X reports the state from just before an event, so the press of A shows both modifiers
    // already held.
    EXPECT_EQ(events[2].state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
}

// The expected symbols follow the order of the actions, so next comes before previous. Each action
// is one press and one release, hence twelve events, and none of them answers the caller.
TEST_F(XTestInput, MediaKeysUseTheAudioKeySymbols) {
    std::vector<Message> replies;
    for (auto action : {SystemAction::louder, SystemAction::quieter, SystemAction::mute, SystemAction::play,
                        SystemAction::next, SystemAction::previous})
        x.input->action(action, display, [&](Message m) { replies.push_back(m); });
    std::vector<std::uint32_t> pressed;
    for (const auto& e : presses(12))
        if (e.kind == Kind::keyPress) pressed.push_back(e.keysym);
    EXPECT_EQ(pressed, (std::vector<std::uint32_t>{0x1008FF13, 0x1008FF11, 0x1008FF12, 0x1008FF14, 0x1008FF17,
                                                   0x1008FF16}));
    EXPECT_TRUE(replies.empty());
}

// The input and the controller's desktop status built from the backend's seams, as the host
// assembly builds them.
std::shared_ptr<Input> inputOn(x11::X11DesktopBackend& desktop, FakeLoop& loop,
                               std::function<std::optional<std::string>()> clipboardText) {
    // Events go through the backend's own poster rather than a bare XTestPoster, so the own-window
    // gate applies. The tests declare the backend before this input, so the input's handle is
    // released first.
    return Input::create({loop, desktop.events(), *desktop.displays(), desktop.power(), desktop.applications(),
                          desktop.accessibility(), std::move(clipboardText)});
}

// Power and audio come from the caller, which lets one test use fakes and another the sound
// server's real device list.
DesktopStatus statusOn(x11::X11DesktopBackend& desktop, PowerSources& power, AudioDevices& audio) {
    return DesktopStatus({*desktop.displays(), desktop.permission(), desktop.applications(), power, audio});
}

TEST(X11DesktopBackend, PutsTheX11SeamsTogetherOnTheTestDisplay) {
    if (!haveX11()) GTEST_SKIP() << "no test X server (TIDEWELL_TEST_X11 unset)";
    FakeLoop loop;
    FakePowerSources power;
    FakeAudioDevices audio;
    // This sink must come back from loopbacks() under its id, 4.
    audio.add(4, "Loopback", SinkKind::virtualDevice, false, true);
    auto desktop = x11::X11DesktopBackend::open(loop);
    ASSERT_TRUE(desktop);
    ASSERT_FALSE(desktop->displays()->list().empty());
    auto input = inputOn(*desktop, loop, [] { return std::optional<std::string>("copied"); });
    EXPECT_FALSE(input->displays().empty());
    std::vector<Message> replies;
    input->action(SystemAction::copyText, desktop->displays()->mainDisplay(), [&](Message m) { replies.push_back(m); });
    // Checked with no wait or loop turn in between: the reply has to arrive before action()
    // returns.
    EXPECT_EQ(replies, std::vector<Message>{msg::clipboard{"copied"}});
    auto status = statusOn(*desktop, power, audio);
    EXPECT_TRUE(status.accessibility());
    EXPECT_TRUE(status.screenAccess());
    EXPECT_FALSE(status.screens().empty());
    EXPECT_EQ(status.loopbacks(), (std::map<std::uint32_t, std::string>{{4, "Loopback"}}));
    // A display that cannot be opened gives an empty result instead of a backend.
    EXPECT_FALSE(x11::X11DesktopBackend::open(loop, ":99999"));
}

// The backend's input goes through the gate: a click on one of the host's own windows is kept
// back, and the same click counts once the window is no longer the host's. X delivers in order,
// so had the first click gone through it would be recorded ahead of the second.
TEST(X11DesktopBackend, PostsThroughTheOwnWindowGate) {
    if (!haveX11()) GTEST_SKIP() << "no test X server (TIDEWELL_TEST_X11 unset)";
    auto recorder = RecordingWindow::open();
    ASSERT_TRUE(recorder);
    FakeLoop loop;
    auto desktop = x11::X11DesktopBackend::open(loop);
    ASSERT_TRUE(desktop);
    std::vector<std::uint32_t> own{recorder->window()};
    // The list is captured by reference, so clearing it below changes what the gate sees without
    // registering again.
    desktop->protectOwnWindows([&own] { return own; });
    auto input = inputOn(*desktop, loop, [] { return std::optional<std::string>(); });
    const std::uint32_t display = desktop->displays()->mainDisplay();
    input->pointer(PointerAction::aim, 0.5, 0.5, display);
    input->pointer(PointerAction::click, 0, 0, display);
    own.clear();
    // A different button from the first click, so the recorded number tells which of the two came
    // through: 1 would be the held-back click, 3 is this one.
    input->pointer(PointerAction::secondary, 0, 0, display);
    const auto events = recorder->waitFor([](const std::vector<RecordedEvent>& all) {
        return buttons(all).size() >= 2;
    });
    const auto pressed = buttons(events);
    ASSERT_GE(pressed.size(), 2u);
    EXPECT_EQ(pressed[0].kind, Kind::buttonPress);
    EXPECT_EQ(pressed[0].button, 3u);
    EXPECT_EQ(pressed[1].kind, Kind::buttonRelease);
    EXPECT_EQ(pressed[1].button, 3u);
}

// With the sound server's own device list, each loopback is keyed by the id a SoundPlayer on the
// same server plays on.
TEST(X11DesktopBackend, WithTheSoundServersListTheLoopbacksAreItsSinks) {
    if (!haveX11()) GTEST_SKIP() << "no test X server (TIDEWELL_TEST_X11 unset)";
    if (!std::getenv("TIDEWELL_TEST_PULSE")) GTEST_SKIP() << "no test PulseAudio server (TIDEWELL_TEST_PULSE unset)";
    FakeLoop loop;
    FakePowerSources power;
    auto desktop = x11::X11DesktopBackend::open(loop);
    ASSERT_TRUE(desktop);
    auto sound = common::PulseAudio::connect("Tidewell tests");
    ASSERT_TRUE(sound);
    const auto devices = sound->devices();
    // The status is a temporary that ends with this statement; the map is copied into a local for
    // the loop below.
    const auto loopbacks = statusOn(*desktop, power, *devices).loopbacks();
    std::size_t serverSinks = 0;
    for (const auto& sink : devices->sinks()) {
        if (sink.name != "A" && sink.name != "B") continue;  // the test server's own null sinks
        ++serverSinks;
        // Stops the test before at(), which would throw for an id that is not there.
        ASSERT_TRUE(loopbacks.contains(sink.id)) << sink.name;
        EXPECT_EQ(loopbacks.at(sink.id), sink.description);
    }
    // Without this count the test would pass even if neither sink was listed, as the loop would
    // have checked nothing.
    EXPECT_EQ(serverSinks, 2u);
}

}  // namespace
}  // namespace tidewell::testing
