// The viewer's decisions without a window: where the picture goes, which pointer gestures the
// mouse makes, which message a key press becomes, and how a file is paced out.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>

#include "device/viewer/file_sender.h"
#include "device/viewer/key_mapping.h"
#include "device/viewer/picture_geometry.h"
#include "device/viewer/pointer_gestures.h"
#include "core/files/temp_folder.h"

namespace tidewell::device {
namespace {

// Checks the viewer's decisions as plain calls with known answers. The geometry functions and
// messageForKey are given everything they need in one call, while PointerGestures and FileSender
// carry state, so the order of calls is part of what is tested. Gestures need place before any
// pointer event, and clickTimeout stands in for the timer that ends the double-click interval.
// FileSender speaks through its callback and moves on only when a reply is passed to handle, so
// the tests play the host by feeding it replies.
TEST(PictureGeometry, FitsKeepingTheAspectRatioCentred) {
    // The picture takes the smaller of the scales aw/pw and ah/ph, and the space left over is
    // halved. For 1600x900 in 800x900 that is min(0.5, 1) = 0.5, giving 800x450 with (900 - 450) /
    // 2 = 225 above. For 100x100 in 301x200 the scale is 2, and the 101 spare pixels put the left
    // edge at 50.
    struct Case {
        double pw, ph, aw, ah;
        Rect expected;
    } cases[] = {
        {1600, 900, 1600, 900, {0, 0, 1600, 900}},     // exact
        {1600, 900, 800, 900, {0, 225, 800, 450}},     // narrow area: bars above and below
        {1600, 900, 1600, 450, {400, 0, 800, 450}},    // low area: bars left and right
        {1280, 800, 2000, 800, {360, 0, 1280, 800}},   // wider: never stretched
        {100, 100, 301, 200, {50, 0, 200, 200}},       // odd space: whole pixels, left-leaning
        {0, 900, 800, 600, {}},                        // no picture yet
        {1600, 900, 0, 600, {}},                       // no room
    };
    for (const auto& c : cases)
        EXPECT_EQ(fitPicture(c.pw, c.ph, c.aw, c.ah), c.expected) << c.pw << "x" << c.ph << " in " << c.aw << "x" << c.ah;
}

TEST(PictureGeometry, PointsBecomeFractionsOfThePictureOnly) {
    // Covers x from 100 to 899 and y from 50 to 449. The left and top edges belong to it and the
    // right edge does not, so the last column gives (899 - 100) / 800, just below 1.
    const Rect picture{100, 50, 800, 400};
    EXPECT_EQ(fractionIn(picture, {100, 50}), (Point{0, 0}));
    EXPECT_EQ(fractionIn(picture, {500, 250}), (Point{0.5, 0.5}));
    EXPECT_EQ(fractionIn(picture, {899, 449}), (Point{799.0 / 800, 399.0 / 400}));
    EXPECT_FALSE(fractionIn(picture, {900, 250}));  // the right edge is outside
    EXPECT_FALSE(fractionIn(picture, {99, 250}));
    EXPECT_FALSE(fractionIn(picture, {500, 49}));
    EXPECT_FALSE(fractionIn({}, {0, 0}));
    // Clamping takes points outside as well and can reach 1: x is (-40 - 100) / 800, raised to 0,
    // and y is (1000 - 50) / 400, lowered to 1.
    EXPECT_EQ(clampedFractionIn(picture, {-40, 1000}), (Point{0, 1}));
}

using PA = PointerAction;

// Readable failures: the gesture and its two numbers.
}  // namespace
}  // namespace tidewell::device
namespace tidewell::msg {
// GoogleTest finds PrintTo through the argument's namespace, so it has to stand in tidewell::msg.
// Inside the tests' unnamed namespace it would not be found.
void PrintTo(const pointer& p, std::ostream* out) { *out << name(p.action) << "(" << p.x << ", " << p.y << ")"; }
}  // namespace tidewell::msg
namespace tidewell::device {
namespace {

// Callers pass their gesture calls in braces, which C++ evaluates from left to right. As ordinary
// function arguments the calls could run in any order and mix up the gesture.
std::vector<msg::pointer> seq(std::initializer_list<std::vector<msg::pointer>> parts) {
    std::vector<msg::pointer> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// At half size one pixel of mouse travel is two on the display, and the middle of the display lies
// at {490, 280} in the area.
class Gestures : public ::testing::Test {
protected:
    // A 1920x1080 display drawn at half size, 10 pixels in.
    void SetUp() override { g.place({10, 10, 960, 540}, 1920, 1080); }
    // The point of the area over this fraction of the display.
    static Point at(double fx, double fy) { return {10 + fx * 960, 10 + fy * 540}; }
    PointerGestures g;
};

TEST_F(Gestures, HoverAimsFirstThenMovesByDisplayPixels) {
    EXPECT_EQ(g.move({10 + 480, 10 + 270}), (std::vector<msg::pointer>{{PA::aim, 0.5, 0.5}}));
    // From {490, 280} to {500, 275} is 10 right and 5 up in the area, doubled to 20 and -10
    // display pixels.
    EXPECT_EQ(g.move({10 + 490, 10 + 265}), (std::vector<msg::pointer>{{PA::move, 20, -10}}));
    EXPECT_TRUE(g.move({10 + 490, 10 + 265}).empty()) << "no motion, no message";
    EXPECT_TRUE(g.move({5, 5}).empty()) << "outside the picture";
    EXPECT_EQ(g.move({10, 10}), (std::vector<msg::pointer>{{PA::aim, 0, 0}})) << "coming back aims again";
}

// Placing the picture again where it was (each snapshot does) keeps the hover relative; a real
// change of place or display size makes the next move aim.
TEST_F(Gestures, OnlyANewPlaceRestartsTheHover) {
    EXPECT_EQ(g.move(at(0.5, 0.5)), (std::vector<msg::pointer>{{PA::aim, 0.5, 0.5}}));
    // If this restarted the hover, the next move would be an aim near (0.51, 0.49) instead of a
    // relative step.
    g.place({10, 10, 960, 540}, 1920, 1080);
    EXPECT_EQ(g.move({10 + 490, 10 + 265}), (std::vector<msg::pointer>{{PA::move, 20, -10}}));
    // The rectangle is unchanged, but a pixel of travel now stands for a different distance on the
    // display, so the hover has to start again with an aim.
    g.place({10, 10, 960, 540}, 1280, 720);
    EXPECT_EQ(g.move({10 + 480, 10 + 270}), (std::vector<msg::pointer>{{PA::aim, 0.5, 0.5}}));
    g.place({0, 30, 960, 540}, 1280, 720);
    EXPECT_EQ(g.move({480, 30 + 270}), (std::vector<msg::pointer>{{PA::aim, 0.5, 0.5}}));
}

TEST_F(Gestures, ClickWaitsForTheDoubleClickIntervalAndDoubleClickGoesAlone) {
    // Neither press nor release sends anything yet: the press may become a drag, and after the
    // release a second press may still make it a double click.
    EXPECT_TRUE(g.leftPress(at(0.25, 0.25)).empty());
    EXPECT_TRUE(g.leftRelease(at(0.25, 0.25)).empty());
    EXPECT_TRUE(g.clickPending());
    EXPECT_EQ(g.clickTimeout(), (std::vector<msg::pointer>{{PA::aim, 0.25, 0.25}, {PA::click, 0, 0}}));
    EXPECT_FALSE(g.clickPending());
    EXPECT_TRUE(g.clickTimeout().empty());

    // Press, release, press (as a double click), release: one doubleClick and no click.
    const auto all = seq({g.leftPress(at(0.5, 0.5)), g.leftRelease(at(0.5, 0.5)), g.leftDoublePress(at(0.5, 0.5)),
                          g.leftRelease(at(0.5, 0.5)), g.clickTimeout()});
    // The second press takes the place of the pending click, so neither the last release nor the
    // late clickTimeout adds anything.
    EXPECT_EQ(all, (std::vector<msg::pointer>{{PA::aim, 0.5, 0.5}, {PA::doubleClick, 0, 0}}));
}

TEST_F(Gestures, PressThatTravelsIsADrag) {
    EXPECT_TRUE(g.leftPress(at(0.25, 0.25)).empty());
    // The press was at {250, 145}, so this is two pixels of travel each way.
    EXPECT_TRUE(g.move({252, 147}).empty()) << "below the drag distance";
    // Crossing the drag distance sends the press point first, then down, then the present point,
    // so the drag takes hold where the button went down and not where the travel was noticed.
    EXPECT_EQ(g.move(at(0.5, 0.25)), (std::vector<msg::pointer>{
                                            {PA::aim, 0.25, 0.25}, {PA::down, 0, 0}, {PA::aim, 0.5, 0.25}}));
    // During a drag each move is an absolute aim, and a point outside the picture still counts: x
    // is held at 1, while y stays (145 - 10) / 540 = 0.25.
    EXPECT_EQ(g.move({2000, 145}), (std::vector<msg::pointer>{{PA::aim, 1, 0.25}})) << "clamped to the edge";
    EXPECT_EQ(g.leftRelease(at(0.75, 0.25)), (std::vector<msg::pointer>{{PA::aim, 0.75, 0.25}, {PA::up, 0, 0}}));
    EXPECT_FALSE(g.clickPending()) << "a drag is no click";
}

TEST_F(Gestures, OtherGesturesSendAPendingClickFirst) {
    g.leftPress(at(0.25, 0.25));
    g.leftRelease(at(0.25, 0.25));
    // The waiting click goes out with its own aim before the new gesture's aim. The other way
    // round, the click would land at the new place. It is sent once, so the scroll below comes
    // alone.
    EXPECT_EQ(g.rightRelease(at(0.75, 0.75)),
              (std::vector<msg::pointer>{{PA::aim, 0.25, 0.25}, {PA::click, 0, 0}, {PA::aim, 0.75, 0.75}, {PA::secondary, 0, 0}}));
    EXPECT_EQ(g.scroll(0, -50), (std::vector<msg::pointer>{{PA::scroll, 0, -50}}));
    EXPECT_TRUE(g.scroll(0, 0).empty());
    EXPECT_TRUE(g.leftRelease({1, 1}).empty()) << "a release without a press";
}

TEST(KeyMapping, KeysGoByTheHostTableAndTextAsTyping) {
    // Shift alone leaves a press as typing, since the text already shows it ("A"). Control, Alt or
    // Super make it a key whose text is ignored, as with "\x01" for XK_a. Return, Tab and the like
    // go as keys although they carry text. The second number adds up the modifiers: Control 1,
    // Shift 2, Alt 4, Super 8, so Control with Shift is 3.
    struct Case {
        std::uint32_t keysym;
        std::string text;
        HeldModifiers held;
        std::optional<Message> expected;
    } cases[] = {
        {XK_a, "a", {}, msg::type{"a"}},
        {XK_A, "A", {.shift = true}, msg::type{"A"}},
        {XK_eacute, "é", {}, msg::type{"é"}},
        {XK_a, "\x01", {.control = true}, msg::key{0x00, 1}},            // Control is the device's Command
        {XK_c, "c", {.control = true, .shift = true}, msg::key{0x08, 3}},
        {XK_q, "q", {.alt = true}, msg::key{0x0C, 4}},                   // Alt is Option
        {XK_Left, "", {.super = true}, msg::key{0x7B, 8}},               // Super is Control
        {XK_Return, "\r", {}, msg::key{0x24, 0}},
        {XK_BackSpace, "\b", {}, msg::key{0x33, 0}},
        {XK_Escape, "\x1b", {}, msg::key{0x35, 0}},
        {XK_Tab, "\t", {}, msg::key{0x30, 0}},
        {XK_F5, "", {}, msg::key{0x60, 0}},
        {XK_Delete, "\x7f", {}, msg::key{0x75, 0}},
        {XK_Shift_L, "", {.shift = true}, std::nullopt},                 // a modifier alone
        {XK_Control_R, "", {.control = true}, std::nullopt},
        {XK_Print, "", {}, std::nullopt},                                // no such key on the host
    };
    for (const auto& c : cases) {
        const auto got = messageForKey(c.keysym, c.text, c.held);
        // Once both sides agree on having a value, *c.expected is valid wherever got is.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << "keysym " << c.keysym;
        if (got) {
            EXPECT_EQ(encode(*got), encode(*c.expected)) << "keysym " << c.keysym;
        }
    }
    EXPECT_EQ(modifierMask({true, true, true, true}), 15);
}

TEST(FileSender, SendsChunksOnlyAfterEachAcknowledgementAndStopsOnFailure) {
    testing::TempFolder folder;
    const auto path = folder.path() / "notes.bin";
    // Two full chunks and a rest of 1000 bytes, so three chunks follow the offer.
    const std::size_t size = FileSender::chunkSize * 2 + 1000;
    std::string content(size, '\0');
    // i * 7 alone would repeat every 256 bytes; i / 251 drifts against that, so a misplaced
    // stretch is less likely to compare equal.
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + i / 251);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // FileSender opens it.
    std::ofstream(path, std::ios::binary) << content;

    std::vector<Message> sent;
    // The constructor itself sends the offer through the callback, so sent has to exist before the
    // sender does.
    FileSender sender(path.string(), [&](const Message& m) { sent.push_back(m); });
    ASSERT_EQ(sent.size(), 1u);
    const auto* offer = std::get_if<msg::offer>(&sent[0]);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->name, "notes.bin");
    EXPECT_EQ(offer->size, static_cast<std::int64_t>(size));

    EXPECT_FALSE(sender.handle(msg::received{Uuid::random(), 0})) << "another transfer's reply";
    // A total of 0 accepts the offer and brings the first chunk.
    EXPECT_TRUE(sender.handle(msg::received{sender.id(), 0}));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sender.handle(msg::received{sender.id(), 0})) << "a repeated total sends nothing new";
    EXPECT_EQ(sent.size(), 2u);
    std::int64_t total = 0;
    std::string received;
    // Each turn takes one chunk and acknowledges the running total. After two full chunks the
    // third holds 1000 bytes; acknowledging the whole size sends nothing more and makes the state
    // done, which ends the loop.
    while (sender.state() == FileSender::State::sending) {
        // chunk points into sent, which may move its elements when handle adds a message, so the
        // bytes are copied out before the acknowledgement.
        const auto* chunk = std::get_if<msg::chunk>(&sent.back());
        ASSERT_TRUE(chunk);
        EXPECT_LE(chunk->bytes.size(), FileSender::chunkSize);
        received.append(chunk->bytes.begin(), chunk->bytes.end());
        total += static_cast<std::int64_t>(chunk->bytes.size());
        const std::size_t before = sent.size();
        sender.handle(msg::received{sender.id(), total});
        EXPECT_LE(sent.size(), before + 1);
    }
    EXPECT_EQ(sender.state(), FileSender::State::done);
    EXPECT_EQ(received, content);
    EXPECT_EQ(sent.size(), 4u);  // the offer and three chunks

    FileSender refused(path.string(), [&](const Message& m) { sent.push_back(m); });
    refused.handle(msg::transferFailed{refused.id(), "Enable receiving files on the Mac."});
    EXPECT_EQ(refused.state(), FileSender::State::failed);
    EXPECT_EQ(refused.failure(), "Enable receiving files on the Mac.");
    // Counted after the refusal, so the offer of refused is already included. Neither a late
    // acknowledgement nor a cancel may add to it.
    const std::size_t before = sent.size();
    refused.handle(msg::received{refused.id(), 0});
    refused.cancel();
    EXPECT_EQ(sent.size(), before) << "nothing after a failure";

    FileSender cancelled(path.string(), [&](const Message& m) { sent.push_back(m); });
    cancelled.cancel();
    // Cancelling sends a message even when only the offer has gone out, and it carries the
    // transfer's own id.
    ASSERT_TRUE(std::holds_alternative<msg::cancelTransfer>(sent.back()));
    EXPECT_EQ(std::get<msg::cancelTransfer>(sent.back()).transfer, cancelled.id());
    EXPECT_THROW(FileSender((folder.path() / "missing").string(), [](const Message&) {}), std::runtime_error);
}

}  // namespace
}  // namespace tidewell::device
