// The real terminal host in the sway test desktop's environment (a Wayland session, no X
// display): a device pairs, sees both outputs, selects the second and receives frames whose
// picture is what a client of the test drew there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/files/temp_folder.h"
#include "decoding/decoding.h"
#include "e2e/session.h"
#include "linux/wlroots/displays/display_list.h"
#include "linux/wlroots/support/sway.h"
#include "linux/wlroots/support/wayland_painter.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;
using testing::Image;
using wlroots::displayId;

// What the H.264 or JPEG picture of a still screen reaches once the encoder has settled; a
// picture of another output or shifted by a block stays far below it.
constexpr double psnrFloor = 30;

std::string screenJson(const std::string& name, int width, int height) {
    return R"({"height":)" + std::to_string(height) + R"(,"id":)" + std::to_string(displayId(name)) +
           R"(,"name":")" + name + R"(","width":)" + std::to_string(width) + "}";
}

// Qt's Wayland platform keeps its globals until exit; the sanitizer's suppression names its
// library, which only a full stack shows (the default fast unwinding stops in libwayland).
std::string fullStackAsanOptions() {
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string(options ? options : "") + (options && *options ? ":" : "") + "fast_unwind_on_malloc=0";
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WlrootsEndToEnd, ADeviceSeesBothOutputsAndTheSecondOnesPicture) {
    if (!testing::swayRuns()) GTEST_SKIP() << "no sway test desktop (TIDEWELL_TEST_SWAY unset)";
    testing::WaylandPainter painter(testing::swaySocket(), "HEADLESS-2");
    ASSERT_TRUE(painter.configured());
    const Image drawn = testing::blockPicture(painter.width(), painter.height(), 8);
    ASSERT_TRUE(painter.show(drawn));

    testing::TempFolder home;
    Host host({"--route", "127.0.0.1", "--all-displays", "--secrets", (home.path() / "secrets").string()}, home.path(),
              {{"DISPLAY", ""},
               {"WAYLAND_DISPLAY", testing::swaySocket()},
               {"XDG_SESSION_TYPE", "wayland"},
               {"ASAN_OPTIONS", fullStackAsanOptions()}});
    ASSERT_TRUE(host.process().waitFor(contains("(a wlroots compositor)"))) << host.process().transcript();
    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();
    const fs::path record = home.path() / "pad.json";
    ASSERT_EQ(pair(host, *code, "Pad", "246802", record), 0) << host.process().transcript();

    const fs::path frames = home.path() / "frames";
    fs::create_directory(frames);
    auto session = device({"connect", record.string(), "--frames", frames.string()});
    const auto snapshot = session->waitFor(startsWith(R"({"snapshot":)"));
    ASSERT_TRUE(snapshot) << session->transcript();
    EXPECT_NE(snapshot->find(R"("screens":[)" + screenJson("HEADLESS-1", 640, 480) + "," +
                             screenJson("HEADLESS-2", 480, 360) + "]"),
              std::string::npos)
        << *snapshot << host.process().transcript();
    EXPECT_NE(snapshot->find(R"("selected":)" + std::to_string(displayId("HEADLESS-1"))), std::string::npos)
        << *snapshot;

    const std::uint32_t second = displayId("HEADLESS-2");
    ASSERT_TRUE(session->write(R"({"select":{"_0":)" + std::to_string(second) + "}}\n"));
    ASSERT_TRUE(session->waitFor(contains(R"("selected":)" + std::to_string(second)))) << session->transcript();
    ASSERT_TRUE(session->write("{\"paused\":{\"_0\":false}}\n"));

    // Every frame in order through one decoder, as the device shows them, until a picture of
    // the second output's size matches what was drawn there. The device says a frame's size
    // before its file is complete.
    device::FrameDecoder decoder;
    double best = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (best < psnrFloor && std::chrono::steady_clock::now() < until) {
        const auto line = session->waitFor(startsWith(R"({"frame":)"), std::chrono::seconds(2));
        int index = 0;
        long size = 0;
        if (!line || std::sscanf(line->c_str(), R"({"frame":{"index":%d,"size":%ld)", &index, &size) != 2) continue;
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.", index);
        const fs::path h264 = frames / (std::string(name) + "h264"), jpeg = frames / (std::string(name) + "jpeg");
        Bytes bytes;
        for (int wait = 0; wait < 100 && long(bytes.size()) != size; ++wait) {
            if (wait) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            bytes = readFile(fs::exists(h264) ? h264 : jpeg);
        }
        ASSERT_EQ(long(bytes.size()), size) << "frame " << index << " was not saved";
        const auto result = decoder.decode(bytes);
        if (result.askForJpeg) session->write("{\"jpegFallback\":{}}\n");
        if (result.image && result.image->width == drawn.width && result.image->height == drawn.height)
            best = std::max(best, testing::psnr(*result.image, drawn));
        painter.pump();
    }
    EXPECT_GE(best, psnrFloor) << session->transcript() << host.process().transcript();

    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
}

}  // namespace
}  // namespace tidewell::e2e
