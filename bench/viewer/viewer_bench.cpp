// The viewer's cost.
//
// DecodeAndDraw: the host's H.264 at 1600x900, 60 frames a second of scrolling desktop-like
//   content at 5 Mbit/s, decoded and drawn by the viewer's own widget (its paint code, rendered
//   offscreen), once at the picture's own size and once scaled into a smaller window.
//   Reads: cpu_ms_per_frame (process CPU time per frame) and the share of one core that
//   60 frames a second would take (cores_at_60fps).
// GlassToGlass: a host sharing a private X server and the viewer on another; the shared
//   screen's colour changes and the viewer's window is read back from its X server until the
//   new colour is there. Reads: delay_p50_ms, delay_p95_ms over the samples.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <libyuv/convert.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "device/viewer/picture_view.h"
#include "device/viewer/viewer_session.h"
#include "e2e/screen_grab.h"
#include "e2e/session.h"
#include "core/files/temp_folder.h"
#include "linux/common/video/x264_compressor.h"
#include "linux/x11/capture/test_desktop.h"

namespace tidewell::bench {
namespace {

double cpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Frames as the host sends them: scrolling text-like rows over a soft gradient.
std::vector<Bytes> hostFrames(int w, int h, int count) {
    auto compressor = common::makeX264Compressor(H264Settings{w, h, 5'000'000, 60, 45, 2}, common::defaultX264Preset);
    std::vector<std::uint8_t> bgra(std::size_t(w) * 4 * std::size_t(h));
    std::vector<Bytes> frames;
    for (int i = 0; i < count; ++i) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* px = &bgra[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
                const int sy = y + i * 4;
                const bool text = (sy % 24) < 12 && ((x * 7 + sy * 3) % 11) < 5;
                px[0] = px[1] = px[2] = text ? 30 : static_cast<std::uint8_t>(235 - (x % 400) / 10);
                px[3] = 255;
            }
        Picture p(PixelLayout::i420, w, h);
        libyuv::ARGBToI420(bgra.data(), w * 4, p.plane(0), p.stride(0), p.plane(1), p.stride(1), p.plane(2),
                           p.stride(2), w, h);
        auto out = compressor->encode(p, i / 60.0);
        if (!out) continue;
        Bytes frame{0x48, 0, static_cast<std::uint8_t>(out->sps.size()), 0, static_cast<std::uint8_t>(out->pps.size())};
        frame.insert(frame.end(), out->sps.begin(), out->sps.end());
        frame.insert(frame.end(), out->pps.begin(), out->pps.end());
        frame.insert(frame.end(), out->data.begin(), out->data.end());
        frames.push_back(std::move(frame));
    }
    return frames;
}

void DecodeAndDraw(benchmark::State& state) {
    constexpr int w = 1600, h = 900;
    const int windowWidth = static_cast<int>(state.range(0));
    static const std::vector<Bytes> frames = hostFrames(w, h, 240);
    device::PictureView view([](const Message&) {});
    view.resize(windowWidth, windowWidth * h / w);
    QImage window(view.size(), QImage::Format_RGB32);
    double cpu = 0;
    long drawn = 0;
    for (auto _ : state) {
        device::H264Decoder decoder;
        const double start = cpuSeconds();
        for (const auto& frame : frames) {
            for (auto& image : decoder.decode(frame)) {
                view.showPicture(device::toQImage(std::move(image)));
                view.render(&window);
                ++drawn;
            }
        }
        cpu += cpuSeconds() - start;
    }
    state.counters["frames"] = double(drawn);
    state.counters["cpu_ms_per_frame"] = drawn ? cpu * 1e3 / double(drawn) : 0;
    state.counters["cores_at_60fps"] = drawn ? cpu / double(drawn) * 60 : 0;
}
BENCHMARK(DecodeAndDraw)->ArgName("window_width")->Arg(1600)->Arg(1280)->Iterations(1)->Unit(benchmark::kSecond);

void GlassToGlass(benchmark::State& state) {
    using namespace e2e;
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return state.SkipWithError("needs Xvfb");
    PrivateX shared("1600x900x24");
    PrivateX viewing("1920x1200x24");
    testing::TempFolder home;
    if (shared.display().empty() || viewing.display().empty()) return state.SkipWithError("Xvfb did not start");
    showOnRoot(shared.display(), testing::solid(1600, 900, 0, 0, 0));
    Host host({"--route", "127.0.0.1", "--secrets", (home.path() / "secrets").string()}, home.path(),
              {{"DISPLAY", shared.display()}, {"QT_QPA_PLATFORM", "xcb"}});  // this process renders offscreen
    const auto code = host.nextCode();
    if (!code || pair(host, *code, "Pad", "112233", home.path() / "pad.json") != 0) {
        std::fprintf(stderr, "%s\n", host.process().transcript().c_str());
        return state.SkipWithError("pairing failed");
    }
    Process viewer(TIDEWELL_DEVICE_PROGRAM, {"view", (home.path() / "pad.json").string()},
                   {{"DISPLAY", viewing.display()}, {"QT_QPA_PLATFORM", "xcb"}});
    int px = -1, py = -1;
    for (auto line = viewer.waitFor(startsWith(R"({"picture":)")); line;
         line = viewer.waitFor(startsWith(R"({"picture":)"), std::chrono::seconds(3))) {
        int x = 0, y = 0, pw = 0, ph = 0;
        if (std::sscanf(line->c_str(), R"({"picture":{"x":%d,"y":%d,"width":%d,"height":%d}})", &x, &y, &pw, &ph) == 4) {
            // Away from the middle, where the shared screen's pointer is drawn.
            px = x + pw / 4;
            py = y + ph / 4;
            if (pw == 1600) break;
        }
    }
    if (px < 0) return state.SkipWithError("the viewer showed no picture");

    std::vector<double> delays;
    int turn = 0;
    for (auto _ : state) {
        for (int sample = 0; sample < 40; ++sample, ++turn) {
            const std::uint8_t level = turn % 2 ? 40 : 220;
            const auto start = std::chrono::steady_clock::now();
            showOnRoot(shared.display(), testing::solid(1600, 900, level, level, level));
            const auto deadline = start + std::chrono::seconds(2);
            bool seen = false;
            while (!seen && std::chrono::steady_clock::now() < deadline) {
                const auto pixel = grabScreen(viewing.display(), px, py, 1, 1);
                seen = pixel && std::abs(int(pixel->bgra[1]) - int(level)) < 24;
            }
            if (seen) delays.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
        }
    }
    std::sort(delays.begin(), delays.end());
    const auto at = [&](double q) { return delays.empty() ? 0 : delays[std::size_t(q * double(delays.size() - 1))]; };
    state.counters["samples"] = double(delays.size());
    state.counters["delay_p50_ms"] = at(0.5);
    state.counters["delay_p95_ms"] = at(0.95);
    state.counters["delay_max_ms"] = at(1.0);
    host.type("quit");
}
BENCHMARK(GlassToGlass)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tidewell::bench

int main(int argc, char** argv) {
    // The widget needs an application; no screen is needed to render it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
