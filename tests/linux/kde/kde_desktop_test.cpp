// The KDE backend on the headless KWin test desktop (two 640x480 outputs side by side): the
// displays as KWin lays them out, input through fake input read back by a wev window (the
// pointer lands at the global point aimed at, buttons, scroll, device keys with the host's
// modifiers, text the layout has typed exactly and the rest left out and counted), the
// clipboard through data control checked with wl-copy and wl-paste, and the screen source
// saying plainly that it gives no pictures.
#include "linux/kde/desktop/kde_desktop_backend.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QObject>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/worker_queue.h"
#include "core/platform/screen_stream.h"
#include "e2e/process.h"
#include "linux/common/loop/qt_loop.h"
#include "support/process_lines.h"
#include "support/wev_typed.h"

namespace tidewell::testing {
namespace {

std::string kdeSocket() {
    const char* run = std::getenv("TIDEWELL_TEST_KDE_RUNTIME");
    const char* name = std::getenv("TIDEWELL_TEST_KDE_WAYLAND");
    return run && name ? std::string(run) + "/" + name : std::string();
}

// A program on the KWin test desktop, its output read while the main loop runs.
class KdeClient {
public:
    explicit KdeClient(const std::string& program, const std::vector<std::string>& arguments = {})
        : process_(std::make_unique<e2e::Process>("/usr/bin/stdbuf", withLineBuffering(program, arguments),
                                                  std::map<std::string, std::string>{{"WAYLAND_DISPLAY", kdeSocket()}})) {}
    ~KdeClient() {
        process_->signal(SIGTERM);
        process_->wait(e2e::Process::Seconds(5));
    }

    // The next line holding every one of `parts`.
    std::optional<std::string> next(const std::vector<std::string>& parts, int milliseconds = 10'000) {
        return nextLineWith(*process_, parts, milliseconds);
    }
    std::optional<int> exited() {
        std::optional<int> status;
        spinUntil([&] { return (status = process_->wait(e2e::Process::Seconds(0.01))).has_value(); });
        return status;
    }
    std::string transcript() const { return process_->transcript(); }

private:
    static std::vector<std::string> withLineBuffering(const std::string& program, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"-oL", program});
        return arguments;
    }
    std::unique_ptr<e2e::Process> process_;
};

// wev's "x, y: 12.00, 34.00" as a point.
std::optional<Point> surfacePoint(const std::string& line) {
    const auto at = line.find("x, y: ");
    if (at == std::string::npos) return std::nullopt;
    double x = 0, y = 0;
    if (std::sscanf(line.c_str() + at, "x, y: %lf, %lf", &x, &y) != 2) return std::nullopt;
    return Point{x, y};
}

class KdeDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("TIDEWELL_TEST_KDE")) GTEST_SKIP() << "no KDE test desktop (TIDEWELL_TEST_KDE unset)";
        application();
        backend = kde::KdeDesktopBackend::open(loop, kdeSocket());
        ASSERT_TRUE(backend);
        ASSERT_TRUE(backend->fakeInput());
        ASSERT_TRUE(backend->fakeInput()->ready());
    }
    void TearDown() override {
        if (backend && backend->fakeInput()) spinUntil([&] { return !backend->fakeInput()->busy(); });
    }

    void moveTo(Point at) { backend->events().post(MouseEvent{MouseEventType::moved, at, MouseButton::left, 0}); }

    // Where KWin put the window's surface, in desktop points. The window may report points
    // from before it settled (where it mapped under the pointer, before KWin maximised it), so
    // the pointer makes a step of a size all its own at each place it tries, and the origin
    // comes from the two reports that show that step.
    std::optional<Point> findSurface(KdeClient& window) {
        double step = 1;
        for (double y = 20; y < 480; y += 40) {
            for (double x = 20; x < 640; x += 40, ++step) {
                moveTo({x, y});
                moveTo({x + step, y + 1});
                std::optional<Point> previous;
                while (auto line = window.next({"wl_pointer", "x, y: "}, 1000)) {
                    auto local = surfacePoint(*line);
                    if (previous && local && local->x - previous->x == step && local->y - previous->y == 1)
                        return Point{x + step - local->x, y + 1 - local->y};
                    previous = local;
                }
            }
        }
        return std::nullopt;
    }

    QObject context;
    common::QtLoop loop{&context};
    std::unique_ptr<kde::KdeDesktopBackend> backend;
};

TEST_F(KdeDesktop, ListsBothOutputsWhereKWinLaysThemOut) {
    const auto displays = backend->displays()->list();
    ASSERT_EQ(displays.size(), 2u);
    std::vector<Rect> bounds;
    for (const auto& display : displays) {
        bounds.push_back(display.bounds);
        EXPECT_FALSE(display.name.empty());
        EXPECT_EQ(display.scale, 1.0);
    }
    EXPECT_NE(std::find(bounds.begin(), bounds.end(), Rect{0, 0, 640, 480}), bounds.end());
    EXPECT_NE(std::find(bounds.begin(), bounds.end(), Rect{640, 0, 640, 480}), bounds.end());
    EXPECT_NE(displays[0].id, displays[1].id);
}

TEST_F(KdeDesktop, TheScreenSourceSaysItGivesNoPictures) {
    WorkerQueue queue("kde test");
    StreamSettings settings;
    settings.display = backend->displays()->mainDisplay();
    settings.width = 640;
    settings.height = 480;
    try {
        backend->screens()->open(settings, queue, {});
        ADD_FAILURE() << "a stream opened";
    } catch (const ScreenError& e) {
        EXPECT_STREQ(e.what(), kde::noCaptureText);
    }
}

TEST_F(KdeDesktop, PointerLandsWhereAimedAndButtonsScrollAndKeysArrive) {
    KdeClient wev("wev");
    ASSERT_TRUE(wev.next({"xdg_surface"})) << wev.transcript();
    const auto origin = findSurface(wev);
    ASSERT_TRUE(origin) << wev.transcript();

    // Global points: the surface sees the aimed point less its own position.
    const Point aim{origin->x + 57, origin->y + 31};
    backend->events().post(MouseEvent{MouseEventType::leftDown, aim, MouseButton::left, 1});
    backend->events().post(MouseEvent{MouseEventType::leftUp, aim, MouseButton::left, 1});
    EXPECT_TRUE(wev.next({"motion", "x, y: 57.00", ", 31.00"})) << wev.transcript();
    EXPECT_TRUE(wev.next({"button: ", "272", "pressed"})) << wev.transcript();
    EXPECT_TRUE(wev.next({"button: ", "272", "released"})) << wev.transcript();
    EXPECT_EQ(backend->events().pointerLocation(), aim);

    backend->events().post(MouseEvent{MouseEventType::rightDown, aim, MouseButton::right, 1});
    backend->events().post(MouseEvent{MouseEventType::rightUp, aim, MouseButton::right, 1});
    EXPECT_TRUE(wev.next({"button: ", "273", "pressed"})) << wev.transcript();

    // The device scrolls up with positive amounts; Wayland's axis grows downward.
    backend->events().post(ScrollEvent{15, 0, aim});
    EXPECT_TRUE(wev.next({"axis: ", "axis: 0", "value: -15"})) << wev.transcript();

    // Device key 0x00 is A; Shift held by the flags makes it a capital.
    backend->events().post(KeyEvent{0x00, true, eventFlag::shift, {}});
    backend->events().post(KeyEvent{0x00, false, eventFlag::shift, {}});
    // wev shows XKB key codes, evdev's plus 8.
    EXPECT_TRUE(wev.next({"key: " + std::to_string(KEY_LEFTSHIFT + 8) + ";", "pressed"})) << wev.transcript();
    EXPECT_TRUE(wev.next({"key: " + std::to_string(KEY_A + 8) + ";", "pressed"})) << wev.transcript();
    EXPECT_TRUE(wev.next({"sym: A", "utf8: 'A'"})) << wev.transcript();
}

TEST_F(KdeDesktop, TextTheLayoutHasIsTypedExactlyAndTheRestIsLeftOutAndCounted) {
    KdeClient wev("wev");
    ASSERT_TRUE(wev.next({"xdg_surface"})) << wev.transcript();
    const auto origin = findSurface(wev);
    ASSERT_TRUE(origin) << wev.transcript();
    // A click makes sure the window has the keyboard.
    backend->events().post(MouseEvent{MouseEventType::leftDown, {origin->x + 20, origin->y + 20}, MouseButton::left, 1});
    backend->events().post(MouseEvent{MouseEventType::leftUp, {origin->x + 20, origin->y + 20}, MouseButton::left, 1});

    const auto before = backend->fakeInput()->untypable();
    backend->events().post(KeyEvent{0, true, 0, u"Grüße €, 😀 A-z!"});
    const std::string wanted = "Gre €,  A-z!";  // the default layout has a key for €
    const std::string typed = wevTyped([&] { return wev.next({}); }, wanted.size());
    EXPECT_EQ(typed, wanted) << wev.transcript();
    EXPECT_EQ(backend->fakeInput()->untypable(), before + 3);  // ü, ß and the emoji
}

TEST_F(KdeDesktop, ClipboardReadsOthersTextAndServesTheHostsThroughDataControl) {
    auto clipboard = backend->clipboard();
    ASSERT_TRUE(clipboard);
    const auto before = clipboard->changeCount();
    KdeClient copy("wl-copy", {"Grüße €, 😀"});
    EXPECT_EQ(copy.exited(), 0) << copy.transcript();
    ASSERT_TRUE(spinUntil([&] { return clipboard->changeCount() > before; }));
    EXPECT_EQ(clipboard->text(), "Grüße €, 😀");

    ASSERT_TRUE(clipboard->putSecret("pairing 123-456"));
    KdeClient paste("wl-paste", {"--no-newline"});
    EXPECT_EQ(paste.exited(), 0);
    EXPECT_EQ(paste.transcript(), "pairing 123-456\n");  // the transcript ends each line

    clipboard->clear();
    KdeClient empty("wl-paste", {"--no-newline"});
    EXPECT_NE(empty.exited(), 0) << empty.transcript();
}

}  // namespace
}  // namespace tidewell::testing
