// The viewer against the terminal host, each on a private X server of its own: the shared
// display's picture appears in the viewer's window, a click in the window lands at the matching
// spot of the shared display, typed text and a shortcut arrive there, and a file the viewer
// sends lands byte-exact.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "e2e/screen_grab.h"
#include "e2e/session.h"
#include "core/files/temp_folder.h"
#include "linux/x11/input/recording_window.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;
using testing::Image;
using testing::RecordingWindow;

constexpr int width = 1280;
constexpr int height = 800;
// What the viewer shows of a static picture after the host's encoder has settled; a picture
// moved by a few pixels stays far below it (checked alongside).
constexpr double psnrFloor = 30;

// A picture with edges everywhere, so that any shift or scaling shows: coloured 16-pixel tiles
// over a gradient, every tile's colour drawn at random.
Image knownPicture(int shift = 0) {
    Image image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    std::mt19937 random(7);
    std::vector<std::uint8_t> tiles(std::size_t(width / 16 + 1) * (height / 16 + 1) * 3);
    for (auto& v : tiles) v = static_cast<std::uint8_t>(random() % 200);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int sx = std::clamp(x - shift, 0, width - 1);
            const std::size_t tile = (std::size_t(y / 16) * (width / 16 + 1) + std::size_t(sx / 16)) * 3;
            std::uint8_t* p = &image.bgra[(std::size_t(y) * width + std::size_t(x)) * 4];
            p[0] = static_cast<std::uint8_t>(tiles[tile] / 2 + sx * 100 / width);
            p[1] = static_cast<std::uint8_t>(tiles[tile + 1] / 2 + y * 100 / height);
            p[2] = static_cast<std::uint8_t>(tiles[tile + 2] / 2 + 40);
            p[3] = 255;
        }
    }
    return image;
}

struct Placement {
    int x = 0, y = 0, w = 0, h = 0;
};

// {"picture":{"x":X,"y":Y,"width":W,"height":H}}
std::optional<Placement> placementOf(const std::string& line) {
    Placement p;
    if (std::sscanf(line.c_str(), R"({"picture":{"x":%d,"y":%d,"width":%d,"height":%d}})", &p.x, &p.y, &p.w, &p.h) != 4)
        return std::nullopt;
    return p;
}

void saveAsPng(const Image& image, const fs::path& png) {
    const fs::path ppm = png.string() + ".ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << image.width << " " << image.height << "\n255\n";
        for (std::size_t i = 0; i < image.bgra.size(); i += 4) out << image.bgra[i + 2] << image.bgra[i + 1] << image.bgra[i];
    }
    Process convert("/usr/bin/convert", {ppm.string(), png.string()});
    convert.wait(std::chrono::seconds(60));
    fs::remove(ppm);
}

class ViewerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
        for (const char* tool : {"/usr/bin/xdotool", "/usr/bin/openbox", "/usr/bin/xmessage", "/usr/bin/convert"})
            if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
        ASSERT_FALSE(shared.display().empty()) << "the shared X server did not start";
        ASSERT_FALSE(viewing.display().empty()) << "the viewer's X server did not start";
    }

    // Runs xdotool on the viewer's display.
    void xdotool(const std::vector<std::string>& arguments) {
        Process run("/usr/bin/xdotool", arguments, {{"DISPLAY", viewing.display()}});
        ASSERT_EQ(run.wait(), 0) << run.transcript();
    }

    // Where the pointer of the shared display is.
    std::optional<std::pair<int, int>> sharedPointer() {
        Process run("/usr/bin/xdotool", {"getmouselocation", "--shell"}, {{"DISPLAY", shared.display()}});
        const auto x = run.waitFor(startsWith("X="), Process::Seconds(5));
        const auto y = run.waitFor(startsWith("Y="), Process::Seconds(5));
        if (!x || !y) return std::nullopt;
        return std::pair{std::stoi(x->substr(2)), std::stoi(y->substr(2))};
    }

    PrivateX shared;
    PrivateX viewing{"1920x1200x24"};
    testing::TempFolder home;
};

TEST_F(ViewerEndToEnd, ShowsThePictureAndDrivesTheSharedDisplay) {
    const Image picture = knownPicture();
    ASSERT_TRUE(showOnRoot(shared.display(), picture));

    // Not loopback test mode, which shares no display: a real host on the private server.
    Host host({"--route", "127.0.0.1", "--secrets", (home.path() / "secrets").string(), "--allow-input",
               "--allow-files"},
              home.path(), {{"DISPLAY", shared.display()}});
    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();
    const fs::path record = home.path() / "pad.json";
    ASSERT_EQ(pair(host, *code, "Pad", "112233", record), 0) << host.process().transcript();

    const fs::path payload = home.path() / "viewer-payload.bin";
    std::string bytes(700 * 1024 + 13, '\0');
    std::mt19937 random(11);
    for (auto& b : bytes) b = static_cast<char>(random());
    std::ofstream(payload, std::ios::binary) << bytes;

    Process viewer(TIDEWELL_DEVICE_PROGRAM, {"view", record.string(), "--send", payload.string()},
                   {{"DISPLAY", viewing.display()}, {"QT_QPA_PLATFORM", "xcb"}});
    ASSERT_TRUE(viewer.waitFor(startsWith(R"({"snapshot":)"))) << viewer.transcript();

    // The picture, once the window has grown to show it whole.
    std::optional<Placement> placed;
    for (auto line = viewer.waitFor(startsWith(R"({"picture":)")); line;
         line = viewer.waitFor(startsWith(R"({"picture":)"), std::chrono::seconds(3))) {
        placed = placementOf(*line);
        if (placed && placed->w == width && placed->h == height) break;
    }
    ASSERT_TRUE(placed && placed->w == width && placed->h == height) << viewer.transcript();

    // The encoder sharpens a still picture over its first frames: look until it has.
    double seen = 0;
    std::optional<Image> shot;
    for (int attempt = 0; attempt < 40 && seen < psnrFloor; ++attempt) {
        if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        shot = grabScreen(viewing.display(), placed->x, placed->y, width, height);
        ASSERT_TRUE(shot);
        seen = testing::psnr(*shot, picture);
    }
    EXPECT_GE(seen, psnrFloor) << viewer.transcript();
    std::cout << "PSNR of the viewer's picture: " << seen << " dB\n";
    EXPECT_LT(testing::psnr(*shot, knownPicture(3)), psnrFloor) << "a shifted picture must not pass";

    // Windows opening on the shared display show up in the viewer too; the screenshot of that
    // is kept for people to look at.
    {
        const std::map<std::string, std::string> onShared{{"DISPLAY", shared.display()}};
        // The window manager first, ready before the window maps (it runs --startup then).
        const fs::path managerReady = home.path() / "openbox-ready";
        Process manager("/usr/bin/openbox", {"--sm-disable", "--startup", "touch " + managerReady.string()}, onShared);
        for (int i = 0; i < 200 && !fs::exists(managerReady); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(fs::exists(managerReady)) << "openbox did not start\n" << manager.transcript();
        Process message("/usr/bin/xmessage", {"-center", "A window on the shared display, seen in the viewer"}, onShared);
        double now = seen;
        for (int attempt = 0; attempt < 80 && now >= psnrFloor - 5; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (auto again = grabScreen(viewing.display(), placed->x, placed->y, width, height))
                now = testing::psnr(*again, picture);
        }
        double onSharedNow = 0;
        if (auto there = grabScreen(shared.display(), 0, 0, width, height)) onSharedNow = testing::psnr(*there, picture);
        EXPECT_LT(now, psnrFloor - 5) << "the new window never reached the viewer; shared display PSNR " << onSharedNow
                                      << "\n" << message.transcript() << "\n" << viewer.transcript() << "\n"
                                      << host.process().transcript();
        fs::create_directories(TIDEWELL_ARTEFACTS);
        if (auto screen = grabScreen(viewing.display())) saveAsPng(*screen, fs::path(TIDEWELL_ARTEFACTS) / "viewer.png");
    }

    // The file sent at the start is there, byte for byte.
    const fs::path inbox = home.path() / "Downloads" / "Tidewell";
    std::optional<fs::path> landed;
    const Match last = contains(R"("_1":)" + std::to_string(bytes.size()) + "}}");
    ASSERT_TRUE(std::any_of(viewer.output().begin(), viewer.output().end(), last) || viewer.waitFor(last))
        << viewer.transcript();
    for (const auto& entry : fs::directory_iterator(inbox))
        if (entry.path().filename().string().ends_with("-viewer-payload.bin")) landed = entry.path();
    ASSERT_TRUE(landed) << "nothing in " << inbox;
    std::ifstream in(*landed, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(got == bytes) << "received " << got.size() << " of " << bytes.size() << " bytes, or other bytes";

    // Each mouse gesture over the picture lands on the shared display at the matching spot.
    ::setenv("DISPLAY", shared.display().c_str(), 1);
    auto recorder = RecordingWindow::open();
    ASSERT_TRUE(recorder);
    using Kind = testing::RecordedEvent::Kind;
    struct Button {
        Kind kind;
        unsigned button;
        int x = -1;  // on the shared display; -1 where the spot does not matter
        int y = -1;
    };
    const auto over = [&](int x, int y) {
        return std::vector<std::string>{"mousemove", std::to_string(placed->x + x), std::to_string(placed->y + y)};
    };
    struct Gesture {
        std::string name;
        std::vector<std::vector<std::string>> steps;
        std::vector<Button> expected;
    };
    const Kind press = Kind::buttonPress, release = Kind::buttonRelease;
    const Gesture gestures[] = {
        {"click", {over(300, 200), {"click", "1"}}, {{press, 1, 300, 200}, {release, 1, 300, 200}}},
        {"right click", {over(500, 300), {"click", "3"}}, {{press, 3, 500, 300}, {release, 3, 500, 300}}},
        {"double click",
         {over(600, 350), {"click", "--repeat", "2", "--delay", "60", "1"}},
         {{press, 1, 600, 350}, {release, 1, 600, 350}, {press, 1, 600, 350}, {release, 1, 600, 350}}},
        {"drag",
         {over(100, 100), {"mousedown", "1"}, over(250, 180), over(400, 250), {"mouseup", "1"}},
         {{press, 1, 100, 100}, {release, 1, 400, 250}}},
        {"wheel up", {over(700, 400), {"click", "4"}}, {{press, 4}, {release, 4}}},
        {"wheel down", {over(700, 400), {"click", "5"}}, {{press, 5}, {release, 5}}},
    };
    const auto buttonsOf = [](const std::vector<testing::RecordedEvent>& events) {
        std::vector<testing::RecordedEvent> buttons;
        for (const auto& e : events)
            if (e.kind == Kind::buttonPress || e.kind == Kind::buttonRelease) buttons.push_back(e);
        return buttons;
    };
    // Hovering moves the host's pointer relatively, and the host reports where it went.
    // The second move waits for the first to land: a slow viewer given both at once sees one
    // compressed motion, which aims instead of moving.
    xdotool(over(640, 400));
    std::pair<int, int> aimed{-1, -1};
    const auto atAim = [&] { return std::abs(aimed.first - 640) <= 1 && std::abs(aimed.second - 400) <= 1; };
    for (int attempt = 0; attempt < 100 && !atAim(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        aimed = sharedPointer().value_or(std::pair{-1, -1});
    }
    ASSERT_TRUE(atAim()) << aimed.first << "," << aimed.second << "\n" << viewer.transcript();
    xdotool(over(650, 420));
    const auto reported = viewer.waitFor(startsWith(R"({"position":)"));
    ASSERT_TRUE(reported) << viewer.transcript();
    double fx = -1, fy = -1;
    ASSERT_EQ(std::sscanf(reported->c_str(), R"({"position":{"_0":%lf,"_1":%lf}})", &fx, &fy), 2) << *reported;
    EXPECT_NEAR(fx * width, 650, 1);
    EXPECT_NEAR(fy * height, 420, 1);

    for (const auto& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        recorder->clear();
        for (const auto& step : gesture.steps) xdotool(step);
        const auto buttons = buttonsOf(recorder->waitFor(
            [&](const auto& events) { return buttonsOf(events).size() >= gesture.expected.size(); },
            std::chrono::seconds(10)));
        ASSERT_EQ(buttons.size(), gesture.expected.size()) << viewer.transcript();
        for (std::size_t k = 0; k < buttons.size(); ++k) {
            EXPECT_EQ(buttons[k].kind, gesture.expected[k].kind) << "event " << k;
            EXPECT_EQ(buttons[k].detail, gesture.expected[k].button) << "event " << k;
            if (gesture.expected[k].x < 0) continue;
            EXPECT_NEAR(buttons[k].x, gesture.expected[k].x, 1) << "event " << k;
            EXPECT_NEAR(buttons[k].y, gesture.expected[k].y, 1) << "event " << k;
        }
    }

    // Typing into the window types on the shared display; Control with a letter arrives as a shortcut.
    recorder->clear();
    xdotool({"search", "--name", "Tidewell viewer", "windowfocus", "--sync"});
    xdotool({"type", "--delay", "40", "Hello, viewer"});
    const auto typed = recorder->waitFor(
        [](const auto& events) { return RecordingWindow::typed(events).size() >= 13; });
    EXPECT_EQ(RecordingWindow::typed(typed), U"Hello, viewer") << viewer.transcript();
    recorder->clear();
    xdotool({"key", "ctrl+s"});
    const auto shortcut = recorder->waitFor([](const auto& events) {
        return std::any_of(events.begin(), events.end(), [](const auto& e) {
            return e.kind == testing::RecordedEvent::Kind::keyPress && e.keysym == XK_s;
        });
    });
    const auto s = std::find_if(shortcut.begin(), shortcut.end(), [](const auto& e) {
        return e.kind == testing::RecordedEvent::Kind::keyPress && e.keysym == XK_s;
    });
    ASSERT_NE(s, shortcut.end()) << viewer.transcript();
    EXPECT_TRUE(s->state & XCB_MOD_MASK_CONTROL) << "state " << s->state;

    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0);
    EXPECT_EQ(viewer.wait(), 3) << "the viewer ends with the session: " << viewer.transcript();
}

}  // namespace
}  // namespace tidewell::e2e
