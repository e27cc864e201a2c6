// The real terminal host in the sway test desktop's environment (a Wayland session, no X
// display): a device pairs, sees both outputs, selects the second and receives frames whose
// picture is what a client of the test drew there.
#include <gtest/gtest.h>

#include <chrono>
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
              {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", testing::swaySocket()}, {"XDG_SESSION_TYPE", "wayland"}});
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
    // the second output's size matches what was drawn there.
    device::FrameDecoder decoder;
    double best = 0;
    int next = 1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (best < psnrFloor && std::chrono::steady_clock::now() < until) {
        if (!session->waitFor(startsWith(R"({"frame":)"), std::chrono::seconds(2))) continue;
        for (;; ++next) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%06d.", next);
            fs::path file = frames / (std::string(name) + "h264");
            if (!fs::exists(file)) file = frames / (std::string(name) + "jpeg");
            if (!fs::exists(file)) break;
            const auto result = decoder.decode(readFile(file));
            if (result.askForJpeg) session->write("{\"jpegFallback\":{}}\n");
            if (result.image && result.image->width == drawn.width && result.image->height == drawn.height)
                best = std::max(best, testing::psnr(*result.image, drawn));
        }
        painter.pump();
    }
    EXPECT_GE(best, psnrFloor) << session->transcript() << host.process().transcript();

    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
}

}  // namespace
}  // namespace tidewell::e2e
