/*
 * Drives the input object of a fake platform with pointer actions and checks which events reach
 * the fake's event sink. Gestures are table driven: a case gives the starting pointer position,
 * the timed steps and the whole ordered list of events, so an extra, missing or reordered event
 * fails. The fake's location does not follow posted events, which lets the cases tell a remembered
 * target from a reported position. Two further tests look at the state kept between calls and at
 * an absent position.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <cmath>
#include <limits>
#include <vector>

#include "fakes/fake_input_platform.h"

namespace tidewell::testing {
namespace {

using T = MouseEventType;
// Bounds read as origin, then size, so the right display covers x 1440 to 3359 and y 0 to 1079.
// The last id is left out of the fake's display list and stands for an unplugged display.
constexpr std::uint32_t left = 1;   // (0, 0, 1440, 900)
constexpr std::uint32_t right = 2;  // (1440, 0, 1920, 1080)
constexpr std::uint32_t gone = 9;

// How x and y are read depends on the action: aim takes fractions of the display, so 0.5, 0.5 on
// the left one gives (720, 450), while move takes an offset in pixels and scroll takes amounts.
struct Step {
    PointerAction action;
    double x = 0;
    double y = 0;
    std::uint32_t display = right;
    double after = 0;                    // seconds to wait before the step
    // Left unset, the fake keeps reporting the earlier position, even after a move has been
    // posted.
    std::optional<Point> reported = {};  // where the system says the pointer is, when it changes
};

// Derives the button from the event type, so moved and dragged events expect the left button too.
// The expected click state is 1 or 2 on button events and 0 on motion.
MouseEvent mouse(T type, Point at, int clickState) {
    const bool secondary = type == T::rightDown || type == T::rightUp;
    return {type, at, secondary ? MouseButton::right : MouseButton::left, clickState};
}

struct Case {
    const char* name;
    Point start;  // reported pointer position before the first step
    std::vector<Step> steps;
    std::vector<PostedEvent> expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PointerGestures : public ::testing::TestWithParam<Case> {};

TEST_P(PointerGestures, PostTheExpectedEvents) {
    FakeInputPlatform fake;
    fake.displays.displays = {{left, "Left", {0, 0, 1440, 900}, 1.0}, {right, "Right", {1440, 0, 1920, 1080}, 1.0}};
    fake.events.location = GetParam().start;
    auto input = fake.makeInput();
    for (const auto& step : GetParam().steps) {
        // The clock has to advance before the action, so that a step's delay is the gap since the
        // previous step.
        fake.loop.advance(step.after);
        if (step.reported) fake.events.location = step.reported;
        input->pointer(step.action, step.x, step.y, step.display);
    }
    EXPECT_EQ(fake.events.posted, GetParam().expected);
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
// The middle of the right display: 1440 + 1920 / 2 = 2400 and 1080 / 2 = 540. Actions land here
// when the pointer is reported on another display.
const Point centreOfRight{2400, 540};

INSTANTIATE_TEST_SUITE_P(
    Input, PointerGestures,
    ::testing::Values(
        Case{"AimTopLeftCorner", {}, {{PointerAction::aim, 0, 0}}, {mouse(T::moved, {1440, 0}, 0)}},
        Case{"AimBottomRightStaysOnTheDisplay", {}, {{PointerAction::aim, 1, 1}},
             {mouse(T::moved, {3359, 1079}, 0)}},
        Case{"AimBeyondTheEdgeIsClamped", {}, {{PointerAction::aim, -2, 7}},
             {mouse(T::moved, {1440, 1079}, 0)}},
        Case{"MoveFromAnotherDisplayStartsAtTheCentre", {100, 100}, {{PointerAction::move, -50, 0}},
             {mouse(T::moved, {2350, 540}, 0)}},
        Case{"MoveStartsFromTheReportedPosition", {2000, 500}, {{PointerAction::move, 10, -20}},
             {mouse(T::moved, {2010, 480}, 0)}},
        Case{"MovesTwentyMillisecondsApartChainFromTheLastTarget", {2000, 500},
             {{PointerAction::move, 10, 0}, {PointerAction::move, 10, 0, right, 0.020}},
             {mouse(T::moved, {2010, 500}, 0), mouse(T::moved, {2020, 500}, 0)}},
        Case{"MovesAHundredMillisecondsApartStartFromTheReport", {2000, 500},
             {{PointerAction::move, 10, 0}, {PointerAction::move, 10, 0, right, 0.100}},
             {mouse(T::moved, {2010, 500}, 0), mouse(T::moved, {2010, 500}, 0)}},
        Case{"RememberedMoveOnlyCountsForTheSameDisplay", {2000, 500},
             {{PointerAction::aim, 0.5, 0.5, left}, {PointerAction::move, 10, 0, right, 0.010}},
             {mouse(T::moved, {720, 450}, 0), mouse(T::moved, {2010, 500}, 0)}},
        Case{"MoveIsClampedToTheDisplay", {3300, 1000}, {{PointerAction::move, 500, 500}},
             {mouse(T::moved, {3359, 1079}, 0)}},
        Case{"DownMoveMoveUpDrags", {2000, 500},
             {{PointerAction::down}, {PointerAction::move, 5, 0}, {PointerAction::move, 5, 0, right, 0.01},
              {PointerAction::up, 0, 0, right, 0.01}},
             {mouse(T::leftDown, {2000, 500}, 1), mouse(T::leftDragged, {2005, 500}, 0),
              mouse(T::leftDragged, {2010, 500}, 0), mouse(T::leftUp, {2010, 500}, 1)}},
        Case{"SecondDownWithoutUpPostsNothing", {2000, 500},
             {{PointerAction::down}, {PointerAction::down}},
             {mouse(T::leftDown, {2000, 500}, 1)}},
        Case{"UpWithoutDownPostsNothing", {2000, 500}, {{PointerAction::up}}, {}},
        Case{"UpOnAnUnpluggedDisplayStillReleases", {2000, 500},
             {{PointerAction::down}, {PointerAction::up, 0, 0, gone, 1.0, Point{5000, 5000}}},
             {mouse(T::leftDown, {2000, 500}, 1), mouse(T::leftUp, {5000, 5000}, 1)}},
        Case{"MoveAfterUpIsNoLongerADrag", {2000, 500},
             {{PointerAction::down}, {PointerAction::up}, {PointerAction::move, 1, 0}},
             {mouse(T::leftDown, {2000, 500}, 1), mouse(T::leftUp, {2000, 500}, 1),
              mouse(T::moved, {2001, 500}, 0)}},
        Case{"ClickAtTheCentreWhenThePointerIsElsewhere", {10, 10}, {{PointerAction::click}},
             {mouse(T::leftDown, centreOfRight, 1), mouse(T::leftUp, centreOfRight, 1)}},
        Case{"DoubleClickStates", {2000, 500}, {{PointerAction::doubleClick, 0.3, 0.3}},
             {mouse(T::leftDown, {2000, 500}, 1), mouse(T::leftUp, {2000, 500}, 1),
              mouse(T::leftDown, {2000, 500}, 2), mouse(T::leftUp, {2000, 500}, 2)}},
        Case{"SecondaryClick", {2000, 500}, {{PointerAction::secondary}},
             {mouse(T::rightDown, {2000, 500}, 1), mouse(T::rightUp, {2000, 500}, 1)}},
        Case{"ScrollIsClampedAndTruncated", {2000, 500},
             {{PointerAction::scroll, 0, 5000}, {PointerAction::scroll, -3.7, -3.7},
              {PointerAction::scroll, -9000, 0.9}},
             {ScrollEvent{2000, 0, {2000, 500}}, ScrollEvent{-3, -3, {2000, 500}},
              ScrollEvent{0, -2000, {2000, 500}}}},
        Case{"MissingDisplayIgnoresEverythingButUp", {2000, 500},
             {{PointerAction::click, 0, 0, gone}, {PointerAction::aim, 0, 0, gone},
              {PointerAction::scroll, 0, 10, gone}},
             {}},
        Case{"NonFiniteCoordinatesPostNothing", {2000, 500},
             {{PointerAction::down},
              {PointerAction::move, nan, 0}, {PointerAction::aim, 0, inf},
              {PointerAction::click, nan, nan}, {PointerAction::doubleClick, -inf, 0},
              {PointerAction::secondary, 0, nan}, {PointerAction::scroll, nan, 1},
              {PointerAction::up, nan, 0}, {PointerAction::down, 0, nan}},
             {mouse(T::leftDown, {2000, 500}, 1)}}),
    [](const auto& param) { return std::string(param.param.name); });

// The fake's default display has id 1 and measures 1920 by 1080, so an aim at 0.5, 0.5 gives (960,
// 540). The other two numbers in the record are the loop time, 2 seconds, and the display id.
TEST(InputPointer, RemembersOnlyMovesAndAims) {
    FakeInputPlatform fake;
    fake.events.location = Point{10, 10};
    auto input = fake.makeInput();
    input->pointer(PointerAction::click, 0, 0, 1);
    // The click posts at a position but leaves no remembered target, so a later move cannot chain
    // from it.
    EXPECT_FALSE(input->lastMove());
    fake.loop.advance(2);
    input->pointer(PointerAction::aim, 0.5, 0.5, 1);
    EXPECT_EQ(input->lastMove(), (PointerMove{{960, 540}, 2, 1}));
    input->pointer(PointerAction::scroll, 0, 10, 1);
    input->pointer(PointerAction::down, 0, 0, 1);
    // A down alone starts the drag, before any motion, and neither it nor the scroll replaces the
    // aimed target.
    EXPECT_TRUE(input->dragging());
    EXPECT_EQ(input->lastMove(), (PointerMove{{960, 540}, 2, 1}));
}

// The origin lies on display 1, so the move starts there and ends at (5, 5). Had the missing
// position counted as off the display, the centre would be the start and the result (965, 545).
TEST(InputPointer, NoReportedPositionCountsAsTheOrigin) {
    FakeInputPlatform fake;
    fake.events.location = std::nullopt;
    auto input = fake.makeInput();
    input->pointer(PointerAction::move, 5, 5, 1);
    EXPECT_EQ(fake.events.only<MouseEvent>(), (std::vector{mouse(T::moved, {5, 5}, 0)}));
}

}  // namespace
}  // namespace tidewell::testing
