// Typed text reaches an X client exactly, in order, whatever the layout and its active group,
// with the spare key codes handed back afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <string>

#include "core/input/keys.h"
#include "core/input/text.h"
#include "linux/x11/input/keyboard_thread.h"
#include "linux/x11/input/xkb_state.h"
#include "linux/x11/input/recording_window.h"
#include "linux/x11/input/test_support.h"
#include "linux/x11/input/x11_input.h"

namespace tidewell::testing {
namespace {

using Kind = RecordedEvent::Kind;

std::u32string scalarsOf(const std::string& utf8) { return text::scalars(utf8, utf8.size()); }

struct Layout {
    const char* name;
    const char* setxkbmap;  // arguments
    std::uint8_t group;     // the group locked afterwards
};

struct Text {
    const char* name;
    std::string utf8;
};

void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }
void PrintTo(const Text& text, std::ostream* os) { *os << text.name; }

class TypingBase : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveX11()) GTEST_SKIP() << "no test X server (TIDEWELL_TEST_X11 unset)";
        ASSERT_TRUE(x.input);
    }
    void TearDown() override {
        if (!haveX11()) return;
        if (keyboard) x11::lockGroup(keyboard->get(), 0);
        if (std::system("setxkbmap -layout us") != 0) ADD_FAILURE() << "the layout was not put back";
    }

    void useLayout(const Layout& layout) {
        const std::string command = std::string("setxkbmap ") + layout.setxkbmap;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        keyboard = x11::XConnection::open();
        ASSERT_TRUE(keyboard && x11::useXkb(keyboard->get()));
        ASSERT_TRUE(x11::lockGroup(keyboard->get(), layout.group));
        ASSERT_EQ(x11::activeGroup(keyboard->get()), layout.group);
        recorder = RecordingWindow::open();  // a fresh client reads the new layout
        ASSERT_TRUE(recorder);
    }

    std::vector<RecordedEvent> typedAtLeast(std::size_t count) {
        return recorder->waitFor([&](const auto& all) { return RecordingWindow::typed(all).size() >= count; },
                                 std::chrono::seconds(120));
    }

    X11Input x;
    std::shared_ptr<x11::XConnection> keyboard;  // sets the group
    std::unique_ptr<RecordingWindow> recorder;
};

class Typing : public TypingBase, public ::testing::WithParamInterface<std::tuple<Layout, Text>> {};

TEST_P(Typing, ArrivesExactlyAndTheLayoutIsGivenBack) {
    const auto& [layout, text] = GetParam();
    useLayout(layout);
    const auto before = keyboardMapping();
    const std::u32string expected = scalarsOf(text.utf8);
    x.input->type(text.utf8);
    EXPECT_EQ(RecordingWindow::typed(typedAtLeast(expected.size())), expected);
    EXPECT_TRUE(eventually([&] { return keyboardMapping() == before; })) << "lent key codes were not given back";
}

const Layout layouts[] = {{"us", "-layout us", 0}, {"de", "-layout de", 0}, {"us_ru_second_group", "-layout us,ru", 1}};
const Text texts[] = {
    {"latin_and_emoji", "Grüße €, 😀"},
    {"hello", "hello, World 1"},
    {"russian_pangram", "Съешь же ещё этих мягких французских булок, да выпей чаю."},
    {"distinct_ideographs", ideographs(500)},
};

INSTANTIATE_TEST_SUITE_P(Layouts, Typing, ::testing::Combine(::testing::ValuesIn(layouts), ::testing::ValuesIn(texts)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
                         });

// A key and a click sent after a text wait for it: they arrive after its last character.
TEST_F(TypingBase, KeysAndClicksKeepTheirPlaceBehindText) {
    useLayout(layouts[0]);
    const std::string text = ideographs(100);
    const std::uint32_t display = x.display();
    x.input->pointer(PointerAction::aim, 0.5, 0.5, display);
    x.input->type(text);
    x.input->key(0x24, 0);  // Return
    x.input->pointer(PointerAction::click, 0, 0, display);
    const auto events = recorder->waitFor([](const auto& all) {
        return !all.empty() && all.back().kind == Kind::buttonRelease;
    }, std::chrono::seconds(120));
    EXPECT_EQ(RecordingWindow::typed(events), scalarsOf(text) + U"\n");
    std::size_t lastKey = 0;
    std::size_t firstButton = events.size();
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == Kind::keyPress || events[i].kind == Kind::keyRelease) lastKey = i;
        if (events[i].kind == Kind::buttonPress && firstButton == events.size()) firstButton = i;
    }
    EXPECT_LT(lastKey, firstButton) << "the click overtook the typing";
}

// Typing 8,192 ideographs takes many seconds (each needs a spare code that clients have read):
// the caller gets control back at once, and closing the poster stops the text where it is and
// gives the layout back.
TEST_F(TypingBase, ALongTextRunsBehindTheCallerAndStopsWithThePoster) {
    useLayout(layouts[0]);
    const auto before = keyboardMapping();
    const std::string text = ideographs(keys::maxTypedScalars);
    x.input->type(text);
    EXPECT_TRUE(x.poster->typing());
    const auto started = typedAtLeast(40);
    ASSERT_GE(RecordingWindow::typed(started).size(), 40u);
    x.input.reset();
    x.poster.reset();
    EXPECT_TRUE(eventually([&] { return keyboardMapping() == before; })) << "lent key codes were not given back";
    const auto typed = RecordingWindow::typed(recorder->events());
    EXPECT_LT(typed.size(), keys::maxTypedScalars) << "typing went on after the poster closed";
    EXPECT_EQ(typed, scalarsOf(text).substr(0, typed.size()));
}

// A device that sends text faster than it can be typed: what waits stays bounded, and the
// text typed is a prefix of the first message, whole messages over the bound being dropped.
TEST_F(TypingBase, TextSentFasterThanItTypesIsBounded) {
    useLayout(layouts[0]);
    const std::string text = ideographs(keys::maxTypedScalars);
    for (int i = 0; i < 12; ++i) {
        x.input->type(text);
        EXPECT_LE(x.poster->textWaiting(), x11::XTestPoster::maxTextWaiting) << "after message " << i;
    }
    EXPECT_GT(x.poster->textWaiting(), 0u);
    const auto started = typedAtLeast(20);
    x.input.reset();
    x.poster.reset();
    const auto typed = RecordingWindow::typed(recorder->events());
    ASSERT_GE(typed.size(), 20u);
    EXPECT_EQ(typed, scalarsOf(text).substr(0, typed.size()));
}

// Behind a job that runs long, the queue takes maxQueued jobs and refuses the rest; once the
// long job ends, exactly those run, in order.
TEST_F(TypingBase, TheKeyboardQueueRefusesWhatIsOverItsBound) {
    auto thread = x11::KeyboardThread::start({});
    ASSERT_TRUE(thread);
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<bool> blocking = false;
    ASSERT_TRUE(thread->post([&](x11::KeyboardThread::Session&) {
        blocking = true;
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
    }));
    ASSERT_TRUE(eventually([&] { return blocking.load(); }));  // off the queue, so it holds no place
    std::vector<std::size_t> ran;  // touched only on the thread until it is joined
    std::atomic<std::size_t> count = 0;
    std::size_t accepted = 0;
    for (std::size_t i = 0; i < x11::KeyboardThread::maxQueued + 100; ++i)
        if (thread->post([&ran, &count, i](x11::KeyboardThread::Session&) {
                ran.push_back(i);
                ++count;
            }))
            ++accepted;
    EXPECT_EQ(accepted, x11::KeyboardThread::maxQueued);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    EXPECT_TRUE(eventually([&] { return count == x11::KeyboardThread::maxQueued; }));
    thread.reset();
    ASSERT_EQ(ran.size(), x11::KeyboardThread::maxQueued);
    for (std::size_t i = 0; i < ran.size(); ++i) ASSERT_EQ(ran[i], i);
}

}  // namespace
}  // namespace tidewell::testing
