// The event poster on the sway test desktop, read back by wev windows on both outputs: the
// pointer lands where aimed in desktop points on either output, buttons and both kinds of
// scroll arrive, device keys carry the host's modifiers, and typed text arrives exactly,
// characters outside any layout included.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <memory>

#include "linux/wlroots/input/wayland_event_poster.h"
#include "linux/wlroots/sway_seat_test.h"
#include "linux/wlroots/wev_window.h"

namespace tidewell::testing {
namespace {

using wlroots::WaylandEventPoster;

class SwayInput : public SwaySeatTest {
protected:
    void SetUp() override {
        SwaySeatTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        poster = std::make_unique<WaylandEventPoster>(*connection, *globals, [] { return swayLayout(); });
        ASSERT_TRUE(poster->pointerReady());
        ASSERT_TRUE(poster->keyboardReady());
    }
    void TearDown() override {
        if (poster) spinUntil([&] { return !poster->busy(); });
    }

    void click(Point at) {
        poster->post(MouseEvent{MouseEventType::leftDown, at, MouseButton::left, 1});
        poster->post(MouseEvent{MouseEventType::leftUp, at, MouseButton::left, 1});
    }
    void key(std::uint16_t code, std::uint64_t flags = 0) {
        poster->post(KeyEvent{code, true, flags, {}});
        poster->post(KeyEvent{code, false, flags, {}});
    }

    std::unique_ptr<WaylandEventPoster> poster;
};

TEST_F(SwayInput, PointerLandsWhereAimedOnBothOutputsAndButtonsAndScrollArrive) {
    WevWindow left("HEADLESS-1");
    ASSERT_TRUE(left.ok()) << left.transcript();
    WevWindow right("HEADLESS-2");
    ASSERT_TRUE(right.ok()) << right.transcript();

    // Desktop points: the second output starts at x = 640.
    poster->post(MouseEvent{MouseEventType::moved, {700, 100}, MouseButton::left, 0});
    EXPECT_TRUE(right.next({"x, y: 60.00", "100.00"})) << right.transcript();
    EXPECT_EQ(poster->pointerLocation(), (Point{700, 100}));
    click({1000, 300});
    EXPECT_TRUE(right.next({"x, y: 360.00", "300.00"})) << right.transcript();
    EXPECT_TRUE(right.next({"button: ", "272", "pressed"})) << right.transcript();
    EXPECT_TRUE(right.next({"button: ", "272", "released"})) << right.transcript();

    poster->post(MouseEvent{MouseEventType::rightDown, {123, 456}, MouseButton::right, 1});
    poster->post(MouseEvent{MouseEventType::rightUp, {123, 456}, MouseButton::right, 1});
    EXPECT_TRUE(left.next({"x, y: 123.00", "456.00"})) << left.transcript();
    EXPECT_TRUE(left.next({"button: ", "273", "pressed"})) << left.transcript();
    EXPECT_TRUE(left.next({"button: ", "273", "released"})) << left.transcript();

    // Two wheel steps up: smooth pixels and discrete steps, both upward (negative on Wayland).
    poster->post(ScrollEvent{100, 0, {300, 200}});
    EXPECT_TRUE(left.next({"discrete: -2", "vertical"})) << left.transcript();
    EXPECT_TRUE(left.next({"axis: ", "vertical", "-100.00"})) << left.transcript();
    // Less than a step left: smooth only, no discrete step until the pixels add up.
    poster->post(ScrollEvent{0, -20, {300, 200}});
    EXPECT_TRUE(left.next({"axis: ", "horizontal", "20.00"})) << left.transcript();
}

TEST_F(SwayInput, KeysCarryTheHostsModifiersAndTypedTextArrivesExactly) {
    WevWindow window("HEADLESS-1");
    ASSERT_TRUE(window.ok()) << window.transcript();
    click({320, 240});  // keyboard focus
    ASSERT_TRUE(window.next({"button: ", "released"})) << window.transcript();

    // Command-A: Control held around the a key. wev prints XKB codes (evdev + 8).
    key(0x00, eventFlag::command);
    EXPECT_TRUE(window.next({"key: 37;", "pressed"})) << window.transcript();
    EXPECT_TRUE(window.next({"depressed: 00000004: Control"})) << window.transcript();
    EXPECT_TRUE(window.next({"key: 38;", "pressed"})) << window.transcript();
    EXPECT_TRUE(window.next({"sym: a "})) << window.transcript();
    EXPECT_TRUE(window.next({"key: 38;", "released"})) << window.transcript();
    EXPECT_TRUE(window.next({"key: 37;", "released"})) << window.transcript();
    EXPECT_TRUE(window.next({"depressed: 00000000"})) << window.transcript();
    // Shift-Option-Control-1: all three held, in the X11 backend's mapping.
    key(0x12, eventFlag::shift | eventFlag::alternate | eventFlag::control);
    EXPECT_TRUE(window.next({"depressed: 00000049: Shift Mod1 Mod4"})) << window.transcript();
    EXPECT_TRUE(window.next({"key: 10;", "pressed"})) << window.transcript();
    EXPECT_TRUE(window.next({"sym: exclam"})) << window.transcript();
    // Media keys, those the device keyboard lacks included.
    const std::pair<MediaKey, std::string> media[] = {{MediaKey::play, "XF86AudioPlay"},
                                                       {MediaKey::soundUp, "XF86AudioRaiseVolume"},
                                                       {MediaKey::previous, "XF86AudioPrev"}};
    for (const auto& [mediaKey, name] : media) {
        poster->postMedia(mediaKey, true);
        poster->postMedia(mediaKey, false);
        EXPECT_TRUE(window.next({"sym: " + name})) << window.transcript();
    }

    poster->post(KeyEvent{0, true, 0, u"Grüße €, 😀"});
    poster->post(KeyEvent{0, false, 0, u"Grüße €, 😀"});
    const std::string expected = "Grüße €, 😀";
    EXPECT_EQ(window.typed(expected.size()), expected) << window.transcript();
}

// More distinct characters than the keymap has room for: it is uploaded again as the text goes
// on, every character still arrives exactly, and a click posted after the text comes after it.
TEST_F(SwayInput, LongTextOutgrowingTheKeymapArrivesExactlyAndInOrder) {
    WevWindow window("HEADLESS-1");
    ASSERT_TRUE(window.ok()) << window.transcript();
    click({320, 240});
    ASSERT_TRUE(window.next({"button: ", "released"})) << window.transcript();

    std::u16string text;
    std::string expected;
    for (char16_t c = 0x4E00; c < 0x4E00 + 400; ++c) {
        text.push_back(c);
        expected += static_cast<char>(0xE0 | (c >> 12));
        expected += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        expected += static_cast<char>(0x80 | (c & 0x3F));
    }
    poster->post(KeyEvent{0, true, 0, text});
    // Far more than one batch: the rest waits for the compositor instead of filling the socket.
    EXPECT_TRUE(poster->busy());
    poster->post(MouseEvent{MouseEventType::rightDown, {320, 240}, MouseButton::right, 1});
    poster->post(MouseEvent{MouseEventType::rightUp, {320, 240}, MouseButton::right, 1});
    EXPECT_EQ(window.typed(expected.size()), expected);
    EXPECT_TRUE(window.next({"button: ", "273", "pressed"})) << "the click came before the end of the text";

    // A text that would grow the queue past its bound is dropped whole, not queued.
    ASSERT_TRUE(spinUntil([&] { return !poster->busy(); }));
    poster->post(KeyEvent{0, true, 0, std::u16string(WaylandEventPoster::maxQueued + 1, u'x')});
    EXPECT_FALSE(poster->busy());

    std::size_t keymaps = 0;
    std::size_t since = window.transcript().find("key: ");  // keymaps after the first key press
    for (auto at = window.transcript().find("keymap: format", since); at != std::string::npos;
         at = window.transcript().find("keymap: format", at + 1))
        ++keymaps;
    EXPECT_GE(keymaps, 3u);  // 400 characters, fewer than 200 spare keys at once
    EXPECT_LE(keymaps, 8u);  // but not one upload per character
}

}  // namespace
}  // namespace tidewell::testing
