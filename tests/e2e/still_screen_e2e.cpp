// The real host on a private Xvfb: a page that scrolls and then stops comes out sharper on the
// device once the screen has settled, although its last moving frame was coarse.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "core/files/temp_folder.h"
#include "e2e/screen_grab.h"
#include "e2e/session.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;
using testing::Image;

// Draws synthetic print on the root window of a private X server, scrolls it while a paired device
// saves the H.264 it receives, then decodes the saved files and measures them by PSNR. The same
// page function supplies both what is shown and the reference for the decoded images, so a higher
// value means the device's picture is nearer to what was drawn. The order matters: first picture,
// host, paired session, unpausing, scrolling, a quiet spell, and only then decoding.
constexpr int width = 1280, height = 800;

// Lines of small print: glyphs of random strokes in rows 18 pixels apart, scrolled up by `top`.
Image page(int top) {
    // Built once and kept, so each page is a window onto the same print. The buffer is two screens
    // tall, 1600 rows, so `top` must stay between 0 and 800; the test goes up to 260.
    static const std::vector<std::uint8_t> print = [] {
        std::vector<std::uint8_t> values(std::size_t(width) * height * 2, 235);
        // The fixed seed gives the same print on every run.
        std::mt19937 random(5);
        for (int line = 4; line + 12 < 2 * height; line += 18)
            for (int x = 8; x + 8 < width; x += 7) {
                if (random() % 9 == 0) continue;  // a space
                for (int y = line; y < line + 10; ++y)
                    for (int dx = 0; dx < 5; ++dx)
                        if (random() % 3 == 0) values[std::size_t(y) * width + std::size_t(x + dx)] = 30;
            }
        return values;
    }();
    Image image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.bgra[(std::size_t(y) * width + std::size_t(x)) * 4];
            p[0] = p[1] = p[2] = print[std::size_t(y + top) * width + std::size_t(x)];
            p[3] = 255;
        }
    return image;
}

TEST(StillScreenEndToEnd, APageThatStopsScrollingSharpensOnTheDevice) {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    PrivateX shared{"1280x800x24"};
    ASSERT_FALSE(shared.display().empty()) << "the X server did not start";
    testing::TempFolder home;
    ASSERT_TRUE(showOnRoot(shared.display(), page(0)));

    Host host({"--route", "127.0.0.1", "--secrets", (home.path() / "secrets").string()}, home.path(),
              {{"DISPLAY", shared.display()}});
    const fs::path frames = home.path() / "frames";
    fs::create_directories(frames);
    std::string problem;
    auto session = connectPaired(host, home.path(), problem, {"--frames", frames.string()});
    ASSERT_TRUE(session) << problem;
    ASSERT_TRUE(session->write("{\"paused\":{\"_0\":false}}\n"));
    ASSERT_TRUE(session->waitFor(startsWith(R"({"frame":)"))) << session->transcript();

    // The last page starts at row 260 and the one before it at 247. Since 13 is not a multiple of
    // the 18-pixel line spacing, the rows of neighbouring pages do not coincide.
    constexpr int steps = 20, rowsPerStep = 13;
    for (int step = 1; step <= steps; ++step) ASSERT_TRUE(showOnRoot(shared.display(), page(step * rowsPerStep)));
    const Image last = page(steps * rowsPerStep);
    // Until the frames stop coming.
    while (session->waitFor(startsWith(R"({"frame":)"), Process::Seconds(1.5))) {}

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(frames)) files.push_back(entry.path());
    // Directory order is unspecified, and one decoder must get the stream in sequence because
    // H.264 frames can build on earlier ones.
    std::sort(files.begin(), files.end());
    testing::H264Decoder decoder;
    std::vector<Image> images;
    for (const auto& file : files) {
        ASSERT_EQ(file.extension(), ".h264") << file;
        const std::string bytes = testing::contentsOf(file);
        for (Image& image : decoder.decode(Bytes(bytes.begin(), bytes.end()))) images.push_back(std::move(image));
    }
    // The first frame closer to the last page than to the one before it.
    const Image before = page((steps - 1) * rowsPerStep);
    std::size_t first = 0;
    while (first < images.size() && testing::psnr(images[first], last) <= testing::psnr(images[first], before)) ++first;
    // Also guards the indexing below: with no images, both sides are 0 and the test stops here.
    ASSERT_LT(first, images.size()) << "the last page never reached the device; " << images.size() << " frames";
    const double coarse = testing::psnr(images[first], last), settled = testing::psnr(images.back(), last);
    EXPECT_LT(coarse, 30) << "its first frame was already fine; the test shows nothing";
    // If the first frame measures 25 dB, the final one must exceed 30. A lone frame would be
    // compared with itself and fail.
    EXPECT_GT(settled, coarse + 5) << "the last page came in " << images.size() - first << " frames";
}

}  // namespace
}  // namespace tidewell::e2e
