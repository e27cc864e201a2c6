// The gate's rules: presses and key strokes aimed at the host's windows are dropped, the
// pointer still moves, and no release is ever lost for a press that went through.
#include "core/input/own_window_gate.h"

#include <gtest/gtest.h>

#include "fakes/fake_event_poster.h"

namespace tidewell {
namespace {

using testing::FakeEventPoster;
using testing::PostedEvent;

// The host's window covers x < 100; the keyboard focus is the test's to set.
class FakeTargets : public OwnWindowTargets {
public:
    bool ownWindowAt(Point location) override { return location.x < 100; }
    bool ownWindowFocused() override { return focused; }
    bool focused = false;
};

constexpr Point own{50, 50};
constexpr Point other{500, 50};

MouseEvent mouse(MouseEventType type, Point at, MouseButton button = MouseButton::left) {
    return {type, at, button, type == MouseEventType::moved || type == MouseEventType::leftDragged ? 0 : 1};
}
MouseEvent moved(Point at) { return mouse(MouseEventType::moved, at); }
KeyEvent key(std::uint16_t code, bool down) { return {code, down, 0, {}}; }

class OwnWindowGateTest : public ::testing::Test {
protected:
    FakeEventPoster events;
    FakeTargets targets;
    OwnWindowGate gate{events, targets};
};

TEST_F(OwnWindowGateTest, PointerSequencesOverAndAwayFromTheHostsWindows) {
    using T = MouseEventType;
    struct Case {
        const char* what;
        std::vector<MouseEvent> sent;
        std::vector<PostedEvent> posted;
    };
    const std::vector<Case> cases = {
        {"click elsewhere", {mouse(T::leftDown, other), mouse(T::leftUp, other)},
         {mouse(T::leftDown, other), mouse(T::leftUp, other)}},
        {"click on the host's window only moves", {mouse(T::leftDown, own), mouse(T::leftUp, own)},
         {moved(own), moved(own)}},
        {"secondary click on it", {mouse(T::rightDown, own, MouseButton::right), mouse(T::rightUp, own, MouseButton::right)},
         {moved(own), moved(own)}},
        {"moving over it", {moved(own), moved(other)}, {moved(own), moved(other)}},
        // Pressed elsewhere and dragged onto the window: the release must reach the server.
        {"drag onto it", {mouse(T::leftDown, other), mouse(T::leftDragged, own), mouse(T::leftUp, own)},
         {mouse(T::leftDown, other), mouse(T::leftDragged, own), mouse(T::leftUp, own)}},
        // Pressed on the window and dragged away: nothing was pressed, so nothing is released.
        {"drag off it", {mouse(T::leftDown, own), mouse(T::leftDragged, other), mouse(T::leftUp, other)},
         {moved(own), moved(other), moved(other)}},
        // A press that was kept back does not keep back the next one elsewhere.
        {"then elsewhere", {mouse(T::leftDown, own), mouse(T::leftUp, own), mouse(T::leftDown, other), mouse(T::leftUp, other)},
         {moved(own), moved(own), mouse(T::leftDown, other), mouse(T::leftUp, other)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.posted.clear();
        for (const MouseEvent& e : c.sent) gate.post(e);
        EXPECT_EQ(events.posted, c.posted);
    }
}

TEST_F(OwnWindowGateTest, WheelOverTheHostsWindowOnlyMovesThePointer) {
    gate.post(ScrollEvent{-40, 0, own});
    gate.post(ScrollEvent{-40, 0, other});
    EXPECT_EQ(events.posted, (std::vector<PostedEvent>{moved(own), ScrollEvent{-40, 0, other}}));
}

TEST_F(OwnWindowGateTest, KeyStrokesFollowWhereTheFocusWasAtTheirPress) {
    struct Step {
        bool focused;
        KeyEvent event;
        bool posted;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const KeyEvent text{0, true, 0, u"secret"};
    const std::vector<Case> cases = {
        {"elsewhere", {{false, key(36, true), true}, {false, key(36, false), true}}},
        {"into the host's window", {{true, key(36, true), false}, {true, key(36, false), false}}},
        // The host's window took the focus while the key was held: it is still released.
        {"focus arrives while held", {{false, key(49, true), true}, {true, key(49, true), true}, {true, key(49, false), true}}},
        {"focus leaves while held", {{true, key(49, true), false}, {false, key(49, false), false}, {false, key(49, true), true},
                                     {false, key(49, false), true}}},
        {"typed text", {{true, text, false}, {false, text, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            targets.focused = step.focused;
            events.posted.clear();
            gate.post(step.event);
            EXPECT_EQ(events.posted.size(), step.posted ? 1u : 0u) << "step " << i;
        }
    }
}

TEST_F(OwnWindowGateTest, MediaKeysAndThePointerLocationAreTheSystems) {
    targets.focused = true;
    gate.postMedia(MediaKey::mute, true);
    EXPECT_EQ(events.posted, (std::vector<PostedEvent>{testing::MediaPress{MediaKey::mute, true}}));
    events.location = Point{12, 34};
    EXPECT_EQ(gate.pointerLocation(), (Point{12, 34}));
}

}  // namespace
}  // namespace tidewell
