// The host's own windows on sway, through the backend as the host opens it: a window of this
// process (the host's, as the desktop app's windows are) is black in the pictures of its output,
// title bar and borders included, and a press aimed at it never reaches it while the pointer
// still moves over it, nor does a key stroke while it has the focus; a window of another
// process beside it is shown and takes its presses and keys.
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "decoding/picture_image.h"
#include "fakes/fake_loop.h"
#include "fakes/fake_task_queue.h"
#include "linux/wlroots/desktop/wlroots_desktop_backend.h"
#include "linux/wlroots/displays/display_list.h"
#include "linux/wlroots/sway/sway_tree.h"
#include "linux/wlroots/sway_desktop.h"
#include "linux/wlroots/support/wayland_painter.h"
#include "linux/wlroots/wev_window.h"
#include "support/qt_events.h"

namespace tidewell::testing {
namespace {

using wlroots::WlrootsDesktopBackend;

constexpr std::uint8_t white = 255;

Image filled(int width, int height, std::uint8_t level) {
    return Image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, level)};
}

bool black(const Image& image, int x, int y) {
    const std::uint8_t* p = &image.bgra[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return p[0] < 8 && p[1] < 8 && p[2] < 8;
}

// Pictures of HEADLESS-1 from the backend's own screen source.
class FirstOutput {
public:
    explicit FirstOutput(WlrootsDesktopBackend& backend) {
        StreamSettings settings;
        settings.display = wlroots::displayId("HEADLESS-1");
        settings.width = 640;
        settings.height = 480;
        settings.layout = PixelLayout::bgra;
        settings.cursor = false;
        StreamHandlers handlers;
        handlers.screen = [this](const ScreenSample& sample) {
            if (sample.picture) latest = imageOf(*sample.picture);
        };
        handlers.stopped = [](const std::string&) {};
        stream_ = backend.screens()->open(settings, queue_, std::move(handlers));
    }
    // Ticks until a picture satisfies `done` (10 s at most).
    template <typename Done>
    bool until(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            queue_.tick();
            if (latest.width > 0 && done(latest)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        return false;
    }
    Image latest;

private:
    FakeTaskQueue queue_;
    std::unique_ptr<ScreenStream> stream_;
};

class WlrootsOwnWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!swayRuns()) GTEST_SKIP() << "no sway test desktop (TIDEWELL_TEST_SWAY unset)";
        application();
    }
    void click(EventPoster& events, Point at) {
        events.post(MouseEvent{MouseEventType::leftDown, at, MouseButton::left, 1});
        events.post(MouseEvent{MouseEventType::leftUp, at, MouseButton::left, 1});
    }
    void typeA(EventPoster& events) {
        events.post(KeyEvent{0x00, true, 0, {}});
        events.post(KeyEvent{0x00, false, 0, {}});
    }
    FakeLoop loop;
};

TEST_F(WlrootsOwnWindows, AHostWindowIsBlackInThePicturesAndItsPressesNeverReachIt) {
    // Opened first: windows that come later are followed.
    auto backend = WlrootsDesktopBackend::open(loop, swaySocket());
    ASSERT_TRUE(backend);
    EXPECT_TRUE(backend->hidesOwnWindows());

    // Another program's window on the left half, the host's on the right half, with sway's
    // title bar and a two-pixel border (the test desktop draws none by default).
    WevWindow other("HEADLESS-1");
    ASSERT_TRUE(other.ok()) << other.transcript();
    WaylandPainter own(swaySocket(), "HEADLESS-1", WaylandPainter::Placement::tiled);
    ASSERT_TRUE(own.configured());
    ASSERT_TRUE(swaymsg({"[pid=" + std::to_string(getpid()) + "]", "border", "normal", "2"}));
    ASSERT_TRUE(spinUntil([&] {
        own.pump();
        return own.width() > 0 && own.width() < 320 && own.height() < 480;
    })) << own.width() << "x" << own.height();
    ASSERT_TRUE(own.show(filled(own.width(), own.height(), white)));

    FirstOutput output(*backend);
    // The title bar (top), the border (its left edge at x = 320) and the inside, all black;
    // the other program's window shows.
    const bool hidden = output.until([](const Image& picture) {
        return black(picture, 480, 5) && black(picture, 320, 240) && black(picture, 321, 240) &&
               black(picture, 480, 240) && black(picture, 639, 479) && !black(picture, 160, 240);
    });
    EXPECT_TRUE(hidden) << "at 480,5 (title) " << black(output.latest, 480, 5) << ", 321,240 (border) "
                        << black(output.latest, 321, 240) << ", 480,240 (inside) " << black(output.latest, 480, 240)
                        << ", 160,240 (other) " << black(output.latest, 160, 240);

    // A click on the host's window: the pointer goes there, the press does not. A click on the
    // other window after it arrives, so by then the first one would have too.
    EventPoster& events = backend->events();
    click(events, {480, 240});
    click(events, {160, 240});
    EXPECT_TRUE(other.next({"button: ", "272", "pressed"})) << other.transcript();
    EXPECT_TRUE(other.next({"button: ", "272", "released"})) << other.transcript();
    ASSERT_TRUE(own.settle());
    EXPECT_TRUE(own.pointerEntered());
    EXPECT_EQ(own.presses(), 0);
    // Its title bar is the host's too.
    click(events, {480, 5});
    click(events, {100, 100});
    EXPECT_TRUE(other.next({"button: ", "272", "pressed"})) << other.transcript();
    ASSERT_TRUE(own.settle());
    EXPECT_EQ(own.presses(), 0);

    // The focus follows the pointer onto the host's window: key strokes are kept from it, also
    // those sent while the motion still waits behind text typed into the other window. Once a
    // click has put the focus on the other window, they reach that one.
    click(events, {160, 240});
    ASSERT_TRUE(other.next({"button: ", "272", "pressed"})) << other.transcript();
    const std::u16string text(150, u'x');
    events.post(KeyEvent{0x00, true, 0, text});
    events.post(KeyEvent{0x00, false, 0, text});
    events.post(MouseEvent{MouseEventType::moved, {500, 300}, MouseButton::left, 0});
    typeA(events);
    EXPECT_EQ(other.typed(text.size()), std::string(text.size(), 'x'));
    ASSERT_TRUE(spinUntil([&] {
        auto tree = QJsonDocument::fromJson(QByteArray::fromStdString(swayReply({"-t", "get_tree"})));
        auto focused = wlroots::focusedWindow(tree.object());
        return focused && focused->pid == getpid();
    }));
    typeA(events);
    click(events, {160, 240});
    EXPECT_TRUE(other.next({"button: ", "272", "pressed"})) << other.transcript();
    typeA(events);
    EXPECT_TRUE(other.next({"key: 38;", "pressed"})) << other.transcript();
    ASSERT_TRUE(own.settle());
    EXPECT_EQ(own.keyPresses(), 0);
}

TEST_F(WlrootsOwnWindows, WithoutSwaysIpcTheHostsWindowsAreNotClaimedHidden) {
    // sway's IPC socket named but not answering: the backend opens, and says it cannot hide them.
    const char* before = std::getenv("SWAYSOCK");
    const std::string saved = before ? before : "";
    setenv("SWAYSOCK", "/nonexistent/sway-ipc.sock", 1);
    auto backend = WlrootsDesktopBackend::open(loop, swaySocket());
    if (before) setenv("SWAYSOCK", saved.c_str(), 1);
    else unsetenv("SWAYSOCK");
    ASSERT_TRUE(backend);
    EXPECT_FALSE(backend->hidesOwnWindows());
}

}  // namespace
}  // namespace tidewell::testing
