#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fakes/fake_input_platform.h"

namespace tidewell::testing {
namespace {

// An Input on fakes, with every reply collected.
struct Actions {
    FakeInputPlatform fake;
    std::shared_ptr<Input> input = fake.makeInput();
    std::vector<Message> replies;

    void run(SystemAction action, std::uint32_t display = 1) {
        input->action(action, display, [this](Message m) { replies.push_back(std::move(m)); });
    }

    // A frontmost window at (100, 100) whose window manager answers only when told.
    std::shared_ptr<FakeWindowState> slowWindow() {
        fake.applications.front = RunningApp{"Editor", 42};
        auto window = fake.accessibility.window = std::make_shared<FakeWindowState>();
        window->position = Point{100, 100};
        window->answersLater = true;
        return window;
    }
};

struct MediaCase {
    SystemAction action;
    MediaKey key;
};
void PrintTo(const MediaCase& c, std::ostream* os) { *os << "media key " << static_cast<int>(c.key); }

class MediaActions : public ::testing::TestWithParam<MediaCase> {};

TEST_P(MediaActions, PressAndReleaseTheirKeyWithoutReply) {
    Actions a;
    a.run(GetParam().action);
    EXPECT_EQ(a.fake.events.posted,
              (std::vector<PostedEvent>{MediaPress{GetParam().key, true}, MediaPress{GetParam().key, false}}));
    EXPECT_TRUE(a.replies.empty());
}

INSTANTIATE_TEST_SUITE_P(Input, MediaActions,
                         ::testing::Values(MediaCase{SystemAction::louder, MediaKey::soundUp},
                                           MediaCase{SystemAction::quieter, MediaKey::soundDown},
                                           MediaCase{SystemAction::mute, MediaKey::mute},
                                           MediaCase{SystemAction::play, MediaKey::play},
                                           MediaCase{SystemAction::next, MediaKey::next},
                                           MediaCase{SystemAction::previous, MediaKey::previous}));

TEST(InputAction, PowerActionsGoToTheSessionAndOnlySleepFailureIsReported) {
    Actions a;
    a.run(SystemAction::lock);
    a.run(SystemAction::wake);
    a.run(SystemAction::displaySleep);
    EXPECT_EQ(a.fake.power.locks, 1);
    EXPECT_EQ(a.fake.power.wakes, 1);
    EXPECT_EQ(a.fake.power.sleeps, 1);
    EXPECT_TRUE(a.replies.empty());
    EXPECT_TRUE(a.fake.events.posted.empty());

    a.fake.power.sleepFailure = "DPMS is not available on this display.";
    a.run(SystemAction::displaySleep);
    EXPECT_EQ(a.replies, (std::vector<Message>{msg::notice{"DPMS is not available on this display."}}));
}

struct ClipboardCase {
    const char* name;
    std::optional<std::string> clipboard;
    std::string reply;
};
void PrintTo(const ClipboardCase& c, std::ostream* os) { *os << c.name; }

class CopyText : public ::testing::TestWithParam<ClipboardCase> {};

TEST_P(CopyText, RepliesWithAtMost8192Characters) {
    Actions a;
    a.fake.clipboard = GetParam().clipboard;
    a.run(SystemAction::copyText);
    ASSERT_EQ(a.replies.size(), 1u);
    auto* clipboard = std::get_if<msg::clipboard>(&a.replies[0]);
    ASSERT_TRUE(clipboard);
    EXPECT_EQ(clipboard->text, GetParam().reply);
}

std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Input, CopyText,
    ::testing::Values(ClipboardCase{"NoText", std::nullopt, ""}, ClipboardCase{"Empty", "", ""},
                      ClipboardCase{"Short", "hello", "hello"},
                      ClipboardCase{"TenThousand", std::string(10'000, 'c'), std::string(8192, 'c')},
                      // e + combining acute is one character of two scalars: all 8,192 are kept.
                      ClipboardCase{"CombiningMarks", repeat("e\u0301", 9000), repeat("e\u0301", 8192)},
                      ClipboardCase{"FamilyEmoji", repeat("👨‍👩‍👧", 8193), repeat("👨‍👩‍👧", 8192)}),
    [](const auto& param) { return std::string(param.param.name); });

// Window moves: displays A (0,0), B (1920,0), C (3840,0), each 1920x1080.
struct WindowCase {
    const char* name;
    std::vector<DisplayInfo> displays;
    SystemAction action;
    std::uint32_t selected;
    std::optional<Point> window;
    std::optional<Point> movedTo;  // none: not moved
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class WindowMoves : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowMoves, TargetTheExpectedDisplay) {
    Actions a;
    a.fake.displays.displays = GetParam().displays;
    a.fake.applications.front = RunningApp{"Editor", 42};
    a.fake.accessibility.window = std::make_shared<FakeWindowState>();
    a.fake.accessibility.window->position = GetParam().window;
    a.run(GetParam().action, GetParam().selected);
    const auto& moves = a.fake.accessibility.window->moves;
    if (GetParam().movedTo) {
        EXPECT_EQ(moves, std::vector{*GetParam().movedTo});
    } else {
        EXPECT_TRUE(moves.empty());
    }
    EXPECT_TRUE(a.replies.empty());
    ASSERT_FALSE(a.fake.accessibility.askedFor.empty());
    EXPECT_EQ(a.fake.accessibility.askedFor.back(), (RunningApp{"Editor", 42}));
}

const DisplayInfo A{11, "A", {0, 0, 1920, 1080}, 1.0};
const DisplayInfo B{22, "B", {1920, 0, 1920, 1080}, 1.0};
const DisplayInfo C{33, "C", {3840, 0, 1920, 1080}, 1.0};
const DisplayInfo offset{44, "Left", {-1280, -200, 1280, 1024}, 1.0};

INSTANTIATE_TEST_SUITE_P(
    Input, WindowMoves,
    ::testing::Values(
        WindowCase{"SingleDisplayMovesBackOntoIt", {offset}, SystemAction::move, 0, Point{-500, 100},
                   Point{-1250, -155}},
        WindowCase{"FromAToB", {A, B, C}, SystemAction::move, 0, Point{100, 100}, Point{1950, 45}},
        WindowCase{"FromCWrapsToA", {A, B, C}, SystemAction::move, 0, Point{4000, 10}, Point{30, 45}},
        WindowCase{"OffEveryDisplayGoesToB", {A, B, C}, SystemAction::move, 0, Point{-10, -10},
                   Point{1950, 45}},
        WindowCase{"UnreadablePositionCountsAsTheOrigin", {B, A, C}, SystemAction::move, 0,
                   std::nullopt, Point{3870, 45}},
        WindowCase{"BringToTheSelectedDisplay", {A, B, C}, SystemAction::bring, 33, Point{100, 100},
                   Point{3870, 45}},
        WindowCase{"BringToADisplayThatHasGoneDoesNothing", {A, B}, SystemAction::bring, 33,
                   Point{100, 100}, std::nullopt},
        WindowCase{"NoDisplaysDoesNothing", {}, SystemAction::move, 0, Point{100, 100}, std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(InputAction, WindowMoveFailuresAreNoticed) {
    const Message noWindow = msg::notice{"No movable window."};
    const Message cantMove = msg::notice{"This window can\u2019t move."};
    {
        Actions a;  // no frontmost application
        a.run(SystemAction::move);
        EXPECT_EQ(a.replies, std::vector{noWindow});
    }
    {
        Actions a;  // an application without a focused window
        a.fake.applications.front = RunningApp{"Editor", 42};
        a.run(SystemAction::bring);
        EXPECT_EQ(a.replies, std::vector{noWindow});
    }
    {
        Actions a;
        a.fake.applications.front = RunningApp{"Editor", 42};
        a.fake.accessibility.window = std::make_shared<FakeWindowState>();
        a.fake.accessibility.window->refusesMove = true;
        a.run(SystemAction::move);
        EXPECT_EQ(a.replies, std::vector{cantMove});
    }
}

// The window manager takes its time: actions asked meanwhile wait behind the move, so the
// device gets its answers in the order it asked, and a second move starts from where the first
// left the window.
TEST(InputAction, ActionsWaitBehindAMoveTheWindowManagerHasNotAnswered) {
    const Message cantMove = msg::notice{"This window can\u2019t move."};
    Actions a;
    a.fake.displays.displays = {A, B, C};
    a.fake.clipboard = "copied";
    auto window = a.slowWindow();

    a.run(SystemAction::move);
    a.run(SystemAction::copyText);
    a.run(SystemAction::move);
    a.run(SystemAction::lock);
    EXPECT_EQ(window->moves, std::vector{Point(1950, 45)});
    EXPECT_TRUE(a.replies.empty());
    EXPECT_EQ(a.fake.power.locks, 0);

    ASSERT_TRUE(window->answer());
    a.fake.loop.drain();
    // The clipboard answer went out, then the second move started from display B.
    EXPECT_EQ(a.replies, (std::vector<Message>{msg::clipboard{"copied"}}));
    EXPECT_EQ(window->moves, (std::vector{Point(1950, 45), Point(3870, 45)}));
    EXPECT_EQ(a.fake.power.locks, 0);

    window->refusesMove = true;
    ASSERT_TRUE(window->answer());
    a.fake.loop.drain();
    EXPECT_EQ(a.replies, (std::vector<Message>{msg::clipboard{"copied"}, cantMove}));
    EXPECT_EQ(a.fake.power.locks, 1);
    EXPECT_FALSE(window->answer());

    // Nothing waits any more: the next action answers at once.
    a.run(SystemAction::copyText);
    EXPECT_EQ(a.replies.size(), 3u);
}

TEST(InputAction, ActionsWaitingBehindAMoveAreBounded) {
    Actions a;
    auto window = a.slowWindow();
    a.run(SystemAction::move);
    for (std::size_t i = 0; i < Input::maxWaitingActions + 10; ++i) a.run(SystemAction::copyText);
    ASSERT_TRUE(window->answer());
    a.fake.loop.drain();
    EXPECT_EQ(a.replies.size(), Input::maxWaitingActions);
}

// An answer that comes after the injector is gone reaches no one and breaks nothing.
TEST(InputAction, AMoveAnsweredAfterTheInputWentIsDropped) {
    Actions a;
    auto window = a.slowWindow();
    window->refusesMove = true;
    a.run(SystemAction::move);
    a.input.reset();
    EXPECT_TRUE(window->answer());
    a.fake.loop.drain();
    EXPECT_TRUE(a.replies.empty());
}

TEST(InputAction, ListsAnswerWithTheirMessages) {
    Actions a;
    a.fake.applications.entries = {{"org.example.Mail", "Mail", "/a/mail.desktop"}};
    a.fake.applications.front = RunningApp{"Mail", 7};
    a.fake.accessibility.menuBar = std::vector<MenuInfo>{{"File", {{"Quit", 12, 0}}}};
    a.run(SystemAction::launchList);
    a.run(SystemAction::menu);
    ASSERT_EQ(a.replies.size(), 2u);
    EXPECT_EQ(std::get<msg::apps>(a.replies[0]).list, (std::vector<DesktopApp>{{"org.example.Mail", "Mail"}}));
    const auto& items = std::get<msg::menu>(a.replies[1]).items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "Quit");
}

}  // namespace
}  // namespace tidewell::testing
