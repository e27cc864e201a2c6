// The GNOME backend on the private headless mutter: its displays, input into a Wayland client
// of the test's own, and the clipboard as wl-copy and wl-paste see it.
// GIO's headers name a member `signals`, which Qt's keywords turn into a macro: they come first.
#include "linux/gnome/gnome_desktop_backend.h"
#include "linux/gnome/keymap_watch.h"
#include "core/capture/worker_queue.h"
#include "linux/common/pipewire/pipewire_stream.h"

#include <gtest/gtest.h>

#include <QObject>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <sstream>
#include <string>

#include "gnome_desktop.h"
#include "linux/common/loop/qt_loop.h"

namespace tidewell::gnome {
namespace {

using testing::awaitLine;
using testing::spinFor;
using testing::spinUntil;

class GnomeDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::gnomeDesktopRuns()) GTEST_SKIP() << "no GNOME test desktop (TIDEWELL_TEST_GNOME unset)";
        testing::application();
        testing::joinGnomeDesktop();
        loop_ = std::make_unique<common::QtLoop>(&context_);
        backend_ = GnomeDesktopBackend::open(*loop_, {});
        ASSERT_NE(backend_, nullptr) << "mutter's display configuration did not answer";
    }
    void TearDown() override {
        backend_.reset();
        spinFor(100);  // lets the closed session's last messages go out
    }

    // Waits until the session runs (its clipboard enabled, its warm-up key sent).
    void started() {
        bool ran = false;
        backend_->session().whenStarted([&](bool ok) { ran = ok; });
        ASSERT_TRUE(spinUntil([&] { return ran; })) << "the remote-desktop session did not start";
    }

    // The backend again, now with the PipeWire consumer the host gives it.
    void withPictures() {
        backend_.reset();
        backend_ = GnomeDesktopBackend::open(*loop_, [](std::uint32_t node, const StreamSettings& settings,
                                                        TaskQueue& queue, StreamHandlers handlers) -> std::unique_ptr<ScreenStream> {
            return std::make_unique<common::PipeWireStream>(common::PipeWireTarget{node, -1}, settings, queue,
                                                            std::move(handlers));
        });
        ASSERT_NE(backend_, nullptr);
    }

    QObject context_;
    std::unique_ptr<common::QtLoop> loop_;
    std::unique_ptr<GnomeDesktopBackend> backend_;
};

TEST_F(GnomeDesktopTest, ListsBothMonitorsWithPositionsAndThePrimaryAsMain) {
    auto displays = backend_->displays();
    const auto list = displays->list();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].bounds, (Rect{0, 0, 640, 480}));
    EXPECT_EQ(list[1].bounds, (Rect{640, 0, 480, 360}));
    EXPECT_EQ(list[0].id, displayIdOf("Meta-0"));
    EXPECT_EQ(list[1].id, displayIdOf("Meta-1"));
    EXPECT_NE(list[0].name, list[1].name);
    EXPECT_EQ(displays->mainDisplay(), list[0].id);
    EXPECT_TRUE(displays->screenAccess());
    EXPECT_TRUE(backend_->permission().trusted());

    // Read again, as after MonitorsChanged: the same ids and the same list.
    auto* mutter = static_cast<MutterDisplays*>(displays.get());
    bool changed = false;
    mutter->onChange([&] { changed = true; });
    mutter->refresh();
    ASSERT_TRUE(spinUntil([&] { return changed; }));
    EXPECT_EQ(displays->list(), list);
    EXPECT_EQ(mutter->connectorOf(list[1].id), "Meta-1");
}

// wl-paste's answer for the clipboard's text; none when it has no text.
std::optional<std::string> pasted() {
    return testing::runInDesktop("/usr/bin/wl-paste", {"--no-newline", "--type", "text/plain;charset=utf-8"});
}

TEST_F(GnomeDesktopTest, ClipboardServesTheSecretCountsOtherCopiesAndClearsForGood) {
    started();
    auto clipboard = backend_->clipboard();
    const auto start = clipboard->changeCount();
    ASSERT_TRUE(clipboard->putSecret("tidewell:2:Grüße"));
    EXPECT_EQ(clipboard->changeCount(), start + 1);
    EXPECT_EQ(pasted(), "tidewell:2:Grüße");
    auto types = testing::runInDesktop("/usr/bin/wl-paste", {"--list-types"});
    ASSERT_TRUE(types);
    EXPECT_NE(types->find(GnomeClipboard::secretHint), std::string::npos) << *types;
    EXPECT_EQ(clipboard->text(), "tidewell:2:Grüße");

    // Another program's copy moves the count and is read ahead.
    const auto beforeCopy = clipboard->changeCount();
    ASSERT_TRUE(testing::runInDesktop("/usr/bin/wl-copy", {"shopping list €"}));
    ASSERT_TRUE(spinUntil([&] { return clipboard->text() == "shopping list €"; })) << clipboard->text().value_or("(none)");
    EXPECT_GT(clipboard->changeCount(), beforeCopy);

    // Cleared: no text, neither now nor from the clipboard manager's copy once the session is gone.
    ASSERT_TRUE(clipboard->putSecret("tidewell:2:second"));
    ASSERT_EQ(pasted(), "tidewell:2:second");
    clipboard->clear();
    EXPECT_EQ(clipboard->text(), std::nullopt);
    spinFor(200);
    EXPECT_EQ(pasted(), std::nullopt);
    // The session ends; the seat has a keyboard again (which wl-paste needs) once a new one runs.
    clipboard.reset();
    backend_.reset();
    spinFor(500);
    backend_ = GnomeDesktopBackend::open(*loop_, {});
    ASSERT_NE(backend_, nullptr);
    started();
    const auto after = pasted();
    EXPECT_TRUE(!after || after->find("tidewell:2:") == std::string::npos) << *after;
}

TEST_F(GnomeDesktopTest, TheLayoutComesFromTheCompositorOnceTheSessionHasAKeyboard) {
    std::optional<Keymap> received;
    auto watch = KeymapWatch::open([&](Keymap keymap) { received = std::move(keymap); });
    ASSERT_NE(watch, nullptr);
    started();
    ASSERT_TRUE(spinUntil([&] { return received.has_value(); })) << "no keymap from mutter";
    EXPECT_EQ(received->unshiftedKey(XK_a), 30u);
    EXPECT_TRUE(received->types(XK_exclam));
    EXPECT_FALSE(received->types(XK_udiaeresis));  // mutter's own layout is the US one
}

// The test's own Wayland client, full screen on a monitor, and what it reports.
class Probe {
public:
    explicit Probe(const std::string& screen, const std::string& colour = "#3060c0")
        : process_(TIDEWELL_INPUT_PROBE, {screen, colour}, testing::gnomeEnvironment()) {}
    std::optional<std::string> next(const std::string& prefix, int ms = 15'000) {
        return awaitLine(process_, e2e::startsWith(prefix), ms);
    }
    std::string transcript() const { return process_.transcript(); }

private:
    e2e::Process process_;
};

std::string unhex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Counts a stream's pictures and whether it stopped; what the capture tests watch.
struct CountedStream {
    std::atomic<int> pictures{0};
    std::atomic<bool> stopped{false};
    std::unique_ptr<ScreenStream> stream;

    void open(ScreenSource& screens, std::uint32_t display, int width, int height, TaskQueue& queue) {
        StreamSettings settings;
        settings.display = display;
        settings.width = width;
        settings.height = height;
        settings.layout = PixelLayout::bgra;
        settings.frameInterval = 0.1;
        StreamHandlers handlers;
        handlers.screen = [this](const ScreenSample& sample) {
            if (sample.status == SampleStatus::complete && sample.picture) ++pictures;
        };
        handlers.stopped = [this](const std::string&) { stopped = true; };
        stream = screens.open(settings, queue, handlers);
    }
};

// The stream of a display, stopped and opened again as a capture restart does: the second
// opening re-attaches to the same recording of the same session, and pictures come both times.
TEST_F(GnomeDesktopTest, ARestartedCaptureReattachesToTheSessionsStream) {
    withPictures();
    Probe probe("Meta-1", "#c04020");  // something on the monitor, so that it has pictures to give
    ASSERT_TRUE(probe.next("ready")) << probe.transcript();
    WorkerQueue queue("gnome capture");
    const std::uint32_t second = displayIdOf("Meta-1");
    std::string firstSession;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CountedStream counted;
        counted.open(*backend_->screens(), second, 480, 360, queue);
        EXPECT_TRUE(spinUntil([&] { return counted.pictures > 0 || counted.stopped; })) << "no picture";
        EXPECT_FALSE(counted.stopped);
        counted.stream->stop();
        ASSERT_TRUE(backend_->session().started());
        if (round == 0) firstSession = backend_->session().path();
        EXPECT_EQ(backend_->session().path(), firstSession) << "a new session was made";
    }
}

// The extra display: mutter's virtual monitor is listed at its default size beside the
// two monitors, a capture of it gives pictures from the same session, and it goes when removed.
TEST_F(GnomeDesktopTest, TheExtraDisplayIsListedSharedWithoutARestartAndRemoved) {
    EXPECT_EQ(backend_->virtualDisplays(), nullptr) << "offered with no consumer to keep it alive";
    withPictures();
    VirtualDisplays* extra = backend_->virtualDisplays();
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(extra->present());
    std::optional<std::optional<std::string>> answer;
    extra->add([&](const std::optional<std::string>& error) { answer = error; });
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }, 30'000)) << "no answer";
    ASSERT_EQ(*answer, std::nullopt) << **answer;
    EXPECT_TRUE(extra->present());
    const std::string connector = backend_->session().virtualConnector();
    const auto list = backend_->displays()->list();
    ASSERT_EQ(list.size(), 3u);
    const auto added = std::find_if(list.begin(), list.end(), [&](const DisplayInfo& d) {
        return d.id == displayIdOf(connector);
    });
    ASSERT_NE(added, list.end()) << connector;
    EXPECT_EQ(added->bounds.width, 1280);
    EXPECT_EQ(added->bounds.height, 720);

    Probe probe(connector, "#20a040");
    ASSERT_TRUE(probe.next("ready")) << probe.transcript();
    const std::string session = backend_->session().path();
    WorkerQueue queue("gnome capture");
    CountedStream counted;
    counted.open(*backend_->screens(), added->id, 640, 360, queue);  // scaled, as a device's smaller picture is
    EXPECT_TRUE(spinUntil([&] { return counted.pictures > 0 || counted.stopped; }, 20'000)) << "no picture";
    EXPECT_FALSE(counted.stopped);
    // The recording's rate is what the host's own consumer agreed when it made the monitor: a
    // pointer moving over the display for 3 s must give more than one picture a second.
    const int before = counted.pictures;
    for (int step = 0; step < 60; ++step) {
        const double x = static_cast<double>(added->bounds.x + 100 + 10 * step);
        backend_->events().post(MouseEvent{MouseEventType::moved, {x, static_cast<double>(added->bounds.y + 100)},
                                           MouseButton::left, 0});
        spinFor(50);
    }
    EXPECT_GE(counted.pictures - before, 8) << "the extra display's pictures are held to a slower rate";
    counted.stream->stop();
    EXPECT_EQ(backend_->session().path(), session) << "capturing the extra display restarted the session";
    EXPECT_TRUE(extra->present());

    extra->remove();
    EXPECT_FALSE(extra->present());
    EXPECT_TRUE(spinUntil([&] { return backend_->displays()->list().size() == 2; }, 15'000))
        << "the virtual monitor stayed";
}

TEST_F(GnomeDesktopTest, PointerLandsWhereAimedOnTheSecondMonitorWithButtonsAndScrolls) {
    // mutter opens a new window on the monitor that has the pointer.
    EventPoster& events = backend_->events();
    events.post(MouseEvent{MouseEventType::moved, {900, 200}, MouseButton::left, 0});
    started();
    spinFor(300);
    Probe probe("Meta-1");
    ASSERT_EQ(probe.next("ready"), "ready 480 360") << probe.transcript();
    // A window that has just been mapped may miss the first motion: move until it sees one.
    std::optional<std::string> first;
    for (int i = 0; i < 20 && !first; ++i) {
        events.post(MouseEvent{MouseEventType::moved, {690, 30}, MouseButton::left, 0});
        first = probe.next("move 50 30", 300);
    }
    ASSERT_TRUE(first) << probe.transcript();
    struct Aim {
        MouseEventType type;
        Point at;  // desktop points; the second monitor starts at 640,0
        const char* expected;
    };
    const Aim aims[] = {
        {MouseEventType::moved, {700, 40}, "move 60 40"},
        {MouseEventType::leftDown, {740, 100}, "press left 100 100"},
        {MouseEventType::leftUp, {740, 100}, "release left 100 100"},
        {MouseEventType::rightDown, {1100, 350}, "press right 460 350"},
        {MouseEventType::rightUp, {1100, 350}, "release right 460 350"},
    };
    for (const auto& aim : aims) {
        events.post(MouseEvent{aim.type, aim.at, MouseButton::left, 1});
        const std::string prefix = std::string(aim.expected).substr(0, std::string(aim.expected).find(' '));
        EXPECT_EQ(probe.next(prefix + " "), aim.expected) << probe.transcript();
    }
    EXPECT_EQ(events.pointerLocation(), (Point{1100, 350}));

    // Two whole wheel steps up come as two clicks (Qt: 120 each); a smooth scroll of a few
    // pixels down comes as a scroll down, with no click.
    auto scrolled = [&](int settle) {
        int angleY = 0, angleX = 0;
        while (auto line = probe.next("wheel ", settle)) {
            std::istringstream fields(line->substr(6));
            int x = 0, y = 0;
            fields >> x >> y;
            angleX += x;
            angleY += y;
        }
        return std::pair{angleX, angleY};
    };
    events.post(ScrollEvent{100, 0, {800, 200}});
    EXPECT_EQ(scrolled(1000), (std::pair{0, 240})) << probe.transcript();
    events.post(ScrollEvent{-30, 0, {800, 200}});
    const auto smooth = scrolled(1000);
    EXPECT_EQ(smooth.first, 0);
    EXPECT_LT(smooth.second, 0) << probe.transcript();
    EXPECT_GT(smooth.second, -120) << "a smooth scroll of 30 pixels is less than a click";
}

TEST_F(GnomeDesktopTest, KeysGoByCodeWithModifiersAndTextIsTypedExactly) {
    Probe probe("Meta-0");
    ASSERT_EQ(probe.next("ready"), "ready 640 480") << probe.transcript();
    EventPoster& events = backend_->events();
    // The device's a key (code 0), alone and with Shift: XKB key code 38 (evdev KEY_A + 8).
    events.post(KeyEvent{0, true, 0, {}});
    events.post(KeyEvent{0, false, 0, {}});
    EXPECT_EQ(probe.next("key 38"), "key 38 61") << probe.transcript();
    events.post(KeyEvent{0, true, eventFlag::shift, {}});
    events.post(KeyEvent{0, false, eventFlag::shift, {}});
    EXPECT_EQ(probe.next("key 38"), "key 38 41") << probe.transcript();

    const std::string text = "Grüße €, 😀";
    events.post(KeyEvent{0, true, 0, u"Grüße €, 😀"});
    events.post(KeyEvent{0, false, 0, u"Grüße €, 😀"});
    std::string typed;
    spinUntil([&] {
        auto line = probe.next("");
        if (!line) return true;
        if (line->starts_with("key ") && line->find(' ', 4) != std::string::npos)
            typed += unhex(line->substr(line->find(' ', 4) + 1));
        if (line->starts_with("paste ")) typed += unhex(line->substr(6));
        return typed.size() >= text.size();
    }, 20'000);
    EXPECT_EQ(typed, text) << probe.transcript();
}

}  // namespace
}  // namespace tidewell::gnome
