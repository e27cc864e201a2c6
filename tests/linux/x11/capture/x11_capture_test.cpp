// A whole capture run on the private Xvfb: RandR displays, the X11 stream on its own queue,
// x264 or TurboJPEG, frames on a main thread; what the device would decode is compared with
// what was on the screen.
#include "core/capture/capture.h"

#include <gtest/gtest.h>

#include <libyuv/scale_argb.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "linux/x11/capture/x11_displays.h"
#include "linux/x11/capture/x11_screen_source.h"
#include "decoding/decoding.h"
#include "fakes/thread_loop.h"
#include "linux/common/video/turbojpeg_writer.h"
#include "linux/common/video/x264_compressor.h"
#include "linux/x11/capture/test_desktop.h"

namespace tidewell::x11 {
namespace {

using testing::Image;

Image scaled(const Image& image, int width, int height) {
    Image out{width, height, std::vector<std::uint8_t>(std::size_t(width) * 4 * std::size_t(height))};
    libyuv::ARGBScale(image.bgra.data(), image.width * 4, image.width, image.height, out.bgra.data(), width * 4, width,
                      height, libyuv::kFilterBilinear);
    return out;
}

class X11Capture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("TIDEWELL_TEST_X11")) GTEST_SKIP() << "no test X server (TIDEWELL_TEST_X11 unset)";
        const std::string display = std::getenv("DISPLAY");
        desktop = std::make_unique<testing::TestDesktop>(display);
        ASSERT_TRUE(desktop->ok());
        pattern = testing::desktopPattern(desktop->width(), desktop->height());
        desktop->show(0, 0, pattern);
        desktop->movePointer(desktop->width() - 1, desktop->height() - 1);
        displays = std::make_shared<X11Displays>(display);
        services.loop = &loop;
        services.displays = displays;
        services.screens = std::make_shared<X11ScreenSource>(display);
        services.compressors = common::x264Compressors();
        services.jpegWriters = common::turboJpegWriters();
    }

    // Starts a run and waits (at most 10 s, only a bound for a broken run) for one frame.
    Bytes firstFrame(Quality quality, bool useVideo) {
        auto capture = Capture::create(services);
        std::mutex m;
        std::condition_variable cv;
        std::optional<Bytes> frame;
        std::string failure;
        capture->frame = [&](Bytes bytes) {
            std::lock_guard lock(m);
            if (!frame) frame = std::move(bytes);
            cv.notify_all();
        };
        capture->failed = [&](std::string text) {
            std::lock_guard lock(m);
            failure = text;
            cv.notify_all();
        };
        loop.run([&] { capture->start(displays->mainDisplay(), quality, false, useVideo); });
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return frame || !failure.empty(); });
        lock.unlock();
        loop.run([&] { capture->stop(); });
        EXPECT_EQ(failure, "");
        return frame.value_or(Bytes{});
    }

    testing::ThreadLoop loop;
    std::unique_ptr<testing::TestDesktop> desktop;
    Image pattern;
    std::shared_ptr<X11Displays> displays;
    CaptureServices services;
};

// Thresholds: this pattern's one-pixel coloured lines are hard on 4:2:0 colour. Measured here:
// the first H.264 frame (5 Mbit/s, 1600x900) 32.6 dB, the economy JPEG (0.46, 960x540) 29.3 dB;
// the same pattern shifted by 60 pixels, standing for a wrong rectangle, 14.5 dB. The floors,
// 28 and 26 dB, sit well between.
TEST_F(X11Capture, H264FrameDecodesToWhatIsOnTheScreen) {
    const Bytes frame = firstFrame(Quality::balanced, true);
    ASSERT_FALSE(frame.empty());
    ASSERT_EQ(frame[0], 0x48);
    testing::H264Decoder decoder;
    auto images = decoder.decode(frame);
    ASSERT_EQ(images.size(), 1u);
    ASSERT_EQ(images[0].width, 1600);
    ASSERT_EQ(images[0].height, 900);
    EXPECT_GT(testing::psnr(images[0], scaled(pattern, 1600, 900)), 28.0);
}

TEST_F(X11Capture, JpegFrameDecodesToWhatIsOnTheScreen) {
    const Bytes frame = firstFrame(Quality::economy, false);
    ASSERT_GE(frame.size(), 2u);
    ASSERT_EQ(frame[0], 0xFF);
    auto image = testing::decodeJpeg(frame);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 960);
    ASSERT_EQ(image->height, 540);
    EXPECT_GT(testing::psnr(*image, scaled(pattern, 960, 540)), 26.0);
}

TEST(X11Displays, TestServerShowsOneReadableMainDisplay) {
    if (!std::getenv("TIDEWELL_TEST_X11")) GTEST_SKIP() << "no test X server (TIDEWELL_TEST_X11 unset)";
    X11Displays displays;
    const auto list = displays.list();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].bounds, (Rect{0, 0, 1920, 1080}));
    EXPECT_FALSE(list[0].name.empty());
    EXPECT_EQ(displays.mainDisplay(), list[0].id);
    EXPECT_TRUE(displays.screenAccess());
    EXPECT_EQ(screensOf(list), (std::vector<Screen>{{list[0].id, list[0].name, 1920, 1080}}));
}

TEST(X11Displays, UnreachableServerIsNoAccessAndAnErrorText) {
    X11Displays displays(":9876");
    EXPECT_FALSE(displays.screenAccess());
    EXPECT_EQ(displays.mainDisplay(), 0u);
    try {
        displays.list();
        ADD_FAILURE() << "listing an unreachable server must fail";
    } catch (const ScreenError& error) {
        EXPECT_STREQ(error.what(), "The X display can’t be opened. Sign in to an X11 desktop session.");
    }
}

}  // namespace
}  // namespace tidewell::x11
