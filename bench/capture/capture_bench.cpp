// Capture benchmarks. Side by side on the same private Xvfb with moving content: our capture
// and encoder against ffmpeg -f x11grab + libx264 at the same size, bit rate, preset and
// zero-latency tuning, in one run; the still-screen case; the x264 preset choice; and the
// allocations of the frame path.
//
// What to read (aims, as ratios in one run):
//   SideBySide 1920x1080 balanced moving: cpu_ratio <= 0.6; latency_p95_ms < 12 (capture to
//     the frame callback on the main thread).
//   SideBySide 2560x1440 sharp moving, on 2 processors: fps_ratio >= 1.3 with the same preset. Ours sends
//     only pictures that changed: content_fps (what the animation managed to draw) bounds it,
//     while ffmpeg grabs 60 a second whatever happens.
//   SideBySide 1920x1080 still: cpu_ratio <= 0.05 (idle samples cost nothing).
//   Pacing economy moving: frames_per_10s <= 151 (the frame interval is a minimum); balanced
//     at most 601.
//   FramePath: allocs_per_frame 0 (grab, cursor, scale, convert, x264 once running).
//   X264Preset: time per frame and PSNR per preset, for the choice of common::defaultX264Preset.
//   Wlroots: our capture on a private headless sway (screencopy) beside the same on Xvfb, same
//     size and moving content: frames per second, our CPU per frame, capture-to-frame latency,
//     and the compositor's (or X server's) CPU per frame. ffmpeg has no wlroots input to compare.
//   Gnome: the same through mutter's screen cast and PipeWire on a private headless mutter.
//     mutter repaints in software: its CPU per frame (gnome_server_cpu_ms_per_frame) bounds the
//     rate. ffmpeg has no input for it here (no PipeWire input; kmsgrab needs a real KMS plane).
#include <benchmark/benchmark.h>

#include <libyuv/convert.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <thread>
#include <optional>

#include "allocation_count.h"
#include "core/capture/capture_settings.h"
#include "core/capture/encoder.h"
#include "core/capture/worker_queue.h"
#include "linux/x11/capture/x11_displays.h"
#include "linux/x11/capture/x11_screen_source.h"
#include "decoding/decoding.h"
#include "private_display.h"
#include "sway_display.h"
#include "gnome_display.h"
#include "glib_loop.h"
#include "linux/gnome/gnome_desktop_backend.h"
#include "linux/common/pipewire/pipewire_stream.h"
#include "linux/wlroots/capture/wlroots_screen_source.h"
#include "linux/wlroots/displays/wlroots_displays.h"
#include "side_by_side.h"
#include "linux/common/video/x264_compressor.h"

namespace tidewell::bench {
namespace {

constexpr double measureSeconds = 4;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool haveTools() { return std::system("command -v Xvfb >/dev/null && command -v ffmpeg >/dev/null") == 0; }

void report(benchmark::State& state, const Measured& ours, const Measured& theirs) {
    state.counters["ours_fps"] = ours.fps();
    state.counters["ffmpeg_fps"] = theirs.fps();
    state.counters["ours_cpu_ms_per_frame"] = ours.cpuPerFrame() * 1e3;
    state.counters["ffmpeg_cpu_ms_per_frame"] = theirs.cpuPerFrame() * 1e3;
    state.counters["ours_cpu_s_per_s"] = ours.seconds > 0 ? ours.cpuSeconds / ours.seconds : 0;
    state.counters["ffmpeg_cpu_s_per_s"] = theirs.seconds > 0 ? theirs.cpuSeconds / theirs.seconds : 0;
    state.counters["cpu_ratio"] = theirs.cpuSeconds > 0 ? ours.cpuSeconds / theirs.cpuSeconds : 0;
    state.counters["fps_ratio"] = theirs.fps() > 0 ? ours.fps() / theirs.fps() : 0;
    state.counters["latency_p50_ms"] = ours.latencyP50 * 1e3;
    state.counters["latency_p95_ms"] = ours.latencyP95 * 1e3;
    state.counters["latency_p99_ms"] = ours.latencyP99 * 1e3;
    state.counters["allocs_per_frame"] = ours.allocationsPerFrame;
    state.counters["frame_path_allocs_per_frame"] = ours.framePathAllocationsPerFrame;
}

// Ours, then ffmpeg, on the display as it is now; the counters and the iteration's time.
void sideBySide(benchmark::State& state, const PrivateDisplay& display, int sw, int sh, Quality quality, int cpus) {
    const OutputSize size = outputSize(sw, sh, 1, quality);
    const long drawn0 = display.drawn();
    const auto t0 = std::chrono::steady_clock::now();
    const Measured ours = runOurs(display.name(), quality, common::defaultX264Preset, measureSeconds, cpus);
    const double ourSpan = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["content_fps"] = double(display.drawn() - drawn0) / ourSpan;
    const Measured theirs = runFfmpeg(display.name(), sw, sh, size.width, size.height, long(bitRate(quality)),
                                      common::defaultX264Preset, measureSeconds, cpus);
    report(state, ours, theirs);
    state.counters["cpu_per_frame_ratio"] = theirs.cpuPerFrame() > 0 ? ours.cpuPerFrame() / theirs.cpuPerFrame() : 0;
    state.counters["ours_kbit_per_s"] = ours.seconds > 0 ? ours.frameBytes * 8 / ours.seconds / 1000 : 0;
    state.SetIterationTime(ours.seconds + theirs.seconds);
}

// Args: screen width, height, quality (0 economy, 1 balanced, 2 sharp), moving (1) or still (0),
// processors for both pipelines (0: no limit).
void SideBySide(benchmark::State& state) {
    if (!haveTools()) return state.SkipWithError("needs Xvfb and ffmpeg");
    const int sw = int(state.range(0)), sh = int(state.range(1));
    const auto quality = static_cast<Quality>(state.range(2));
    const bool moving = state.range(3) != 0;
    const int cpus = int(state.range(4));
    for (auto _ : state) {
        PrivateDisplay display(sw, sh);
        display.show(moving);
        sideBySide(state, display, sw, sh, quality, cpus);
        if (!moving) state.counters["content_fps"] = 0;
    }
}
BENCHMARK(SideBySide)
    ->ArgNames({"w", "h", "quality", "moving", "cpus"})
    ->Args({1920, 1080, 1, 1, 0})
    ->Args({2560, 1440, 2, 1, 0})
    ->Args({2560, 1440, 2, 1, 2})
    ->Args({1920, 1080, 1, 0, 0})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// One side of a Wayland case: its counters under `side`. `drawn` over `span`: what the
// animation managed while the whole run (warm-up included) went.
void putSide(benchmark::State& state, const std::string& side, const Measured& m, double serverSeconds, long drawn,
             double span) {
    state.counters[side + "_fps"] = m.fps();
    state.counters[side + "_content_fps"] = span > 0 ? double(drawn) / span : 0;
    state.counters[side + "_cpu_ms_per_frame"] = m.cpuPerFrame() * 1e3;
    state.counters[side + "_cpu_s_per_s"] = m.seconds > 0 ? m.cpuSeconds / m.seconds : 0;
    state.counters[side + "_server_cpu_ms_per_frame"] = m.frames > 0 ? serverSeconds / double(m.frames) * 1e3 : 0;
    state.counters[side + "_latency_p50_ms"] = m.latencyP50 * 1e3;
    state.counters[side + "_latency_p95_ms"] = m.latencyP95 * 1e3;
}

// Our capture on a private Xvfb of the same size and content, as the reference for a Wayland
// case; the seconds measured.
double x11Side(benchmark::State& state, int sw, int sh, Quality quality, bool moving) {
    PrivateDisplay display(sw, sh);
    display.show(moving);
    const long drawn0 = display.drawn();
    const double server0 = processCpu(display.server()), t0 = steadySeconds();
    const Measured x11 = runOurs(display.name(), quality, common::defaultX264Preset, measureSeconds, 0);
    putSide(state, "x11", x11, processCpu(display.server()) - server0, display.drawn() - drawn0, steadySeconds() - t0);
    return x11.seconds;
}

// Our capture through `displays` and `screens` of a Wayland desktop showing the picture, its
// counters under `side`; the seconds measured.
template <class Desktop>
double waylandSide(benchmark::State& state, const std::string& side, const Desktop& desktop,
                   std::shared_ptr<Displays> displays, std::shared_ptr<ScreenSource> screens, Quality quality) {
    const long drawn0 = desktop.drawn();
    const double server0 = processCpu(desktop.compositor()), t0 = steadySeconds();
    const Measured m = runCapture(std::move(displays), std::move(screens), quality, common::defaultX264Preset,
                                  measureSeconds, 0);
    putSide(state, side, m, processCpu(desktop.compositor()) - server0, desktop.drawn() - drawn0, steadySeconds() - t0);
    return m.seconds;
}

// Args: screen width, height, quality, moving (1) or still (0).
void Wlroots(benchmark::State& state) {
    if (std::system("command -v Xvfb >/dev/null && command -v sway >/dev/null") != 0)
        return state.SkipWithError("needs Xvfb and sway");
    const int sw = int(state.range(0)), sh = int(state.range(1));
    const auto quality = static_cast<Quality>(state.range(2));
    const bool moving = state.range(3) != 0;
    for (auto _ : state) {
        double spent = x11Side(state, sw, sh, quality, moving);
        {
            SwayDisplay sway(sw, sh);
            sway.show(moving);
            spent += waylandSide(state, "wlroots", sway, std::make_shared<wlroots::WlrootsDisplays>(sway.socket()),
                                 std::make_shared<wlroots::WlrootsScreenSource>(sway.socket()), quality);
        }
        state.SetIterationTime(spent);
    }
}
BENCHMARK(Wlroots)
    ->ArgNames({"w", "h", "quality", "moving"})
    ->Args({1920, 1080, 1, 1})
    ->Args({1280, 720, 1, 1})
    ->Args({1920, 1080, 1, 0})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// This process on a private GNOME desktop while it lives: its bus (for the backend's
// connection) and runtime folder (for PipeWire's socket); what was there before comes back.
class JoinedDesktop {
public:
    explicit JoinedDesktop(const GnomeDisplay& desktop)
        : bus_("DBUS_SESSION_BUS_ADDRESS", desktop.bus()), runtime_("XDG_RUNTIME_DIR", desktop.runtime()) {}

private:
    class Variable {
    public:
        Variable(const char* name, const std::string& value) : name_(name) {
            if (const char* old = std::getenv(name)) before_ = old;
            setenv(name, value.c_str(), 1);
        }
        ~Variable() {
            if (before_) setenv(name_, before_->c_str(), 1);
            else unsetenv(name_);
        }
        Variable(const Variable&) = delete;
        Variable& operator=(const Variable&) = delete;

    private:
        const char* name_;
        std::optional<std::string> before_;
    };
    Variable bus_;
    Variable runtime_;
};

// Args: screen width, height, quality, moving (1) or still (0).
void Gnome(benchmark::State& state) {
    if (std::system("for t in Xvfb mutter pipewire wireplumber dbus-daemon gdbus; do command -v $t >/dev/null || "
                    "exit 1; done") != 0)
        return state.SkipWithError("needs Xvfb, mutter, pipewire, wireplumber, dbus-daemon and gdbus");
    const int sw = int(state.range(0)), sh = int(state.range(1));
    const auto quality = static_cast<Quality>(state.range(2));
    const bool moving = state.range(3) != 0;
    for (auto _ : state) {
        double spent = x11Side(state, sw, sh, quality, moving);
        {
            GnomeDisplay desktop(sw, sh);
            desktop.show(moving);
            const JoinedDesktop joined(desktop);
            GLibThreadLoop loop;
            std::unique_ptr<gnome::GnomeDesktopBackend> backend;
            loop.run([&] {
                backend = gnome::GnomeDesktopBackend::open(
                    loop, [](std::uint32_t node, const StreamSettings& settings, TaskQueue& queue,
                             StreamHandlers handlers) -> std::unique_ptr<ScreenStream> {
                        return std::make_unique<common::PipeWireStream>(common::PipeWireTarget{node, -1}, settings,
                                                                        queue, std::move(handlers));
                    });
            });
            if (!backend) return state.SkipWithError("mutter's display configuration did not answer");
            spent += waylandSide(state, "gnome", desktop, backend->displays(), backend->screens(), quality);
            loop.run([&] { backend.reset(); });
        }
        state.SetIterationTime(spent);
    }
}
BENCHMARK(Gnome)
    ->ArgNames({"w", "h", "quality", "moving"})
    ->Args({1280, 720, 1, 1})
    ->Args({1920, 1080, 1, 1})
    ->Args({1280, 720, 1, 0})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The side-by-side matrix (bench/capture/side_by_side_matrix.sh runs it and makes the table).
// Args: content (private_display.h's Content), processors for both pipelines (0: no limit),
// quality (1 balanced: 1920x1080 screen to 1600x900; 2 sharp: 2560x1440 screen, unscaled),
// measure picture quality too (1). CPU per frame, frames per second, bit rate, capture to frame
// latency (ours), PSNR-Y and SSIM-Y of each encoder's output against its own input.
void Matrix(benchmark::State& state) {
    if (!haveTools()) return state.SkipWithError("needs Xvfb and ffmpeg");
    const auto content = static_cast<Content>(state.range(0));
    const int cpus = int(state.range(1));
    const auto quality = static_cast<Quality>(state.range(2));
    const bool measureQuality = state.range(3) != 0;
    const int sw = quality == Quality::sharp ? 2560 : 1920, sh = quality == Quality::sharp ? 1440 : 1080;
    const OutputSize size = outputSize(sw, sh, 1, quality);
    const long rate = long(bitRate(quality));
    for (auto _ : state) {
        PrivateDisplay display(sw, sh);
        display.show(content);
        sideBySide(state, display, sw, sh, quality, cpus);
        if (measureQuality) {
            const PictureQuality oursQ = qualityOfOurs(display.name(), quality, common::defaultX264Preset, 2, cpus);
            const PictureQuality theirsQ = qualityOfFfmpeg(display.name(), sw, sh, size.width, size.height, rate,
                                                           common::defaultX264Preset, 2, cpus);
            state.counters["ours_psnr_y"] = oursQ.psnrY;
            state.counters["ours_ssim_y"] = oursQ.ssimY;
            state.counters["ffmpeg_psnr_y"] = theirsQ.psnrY;
            state.counters["ffmpeg_ssim_y"] = theirsQ.ssimY;
            state.counters["ffmpeg_kbit_per_s"] = theirsQ.bitsPerSecond / 1000;
        }
    }
}
BENCHMARK(Matrix)
    ->ArgNames({"content", "cpus", "quality", "psnr"})
    ->ArgsProduct({{int(Content::document), int(Content::smallVideo), int(Content::video), int(Content::still)},
                   {2, 0}, {1}, {1}})
    ->Args({int(Content::document), 2, 2, 1})
    ->Args({int(Content::sideways), 2, 1, 1})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Our capture alone for ten seconds on moving content, every frame acknowledged at once: the
// frame rate the quality level allows, and no more.
void Pacing(benchmark::State& state) {
    if (std::system("command -v Xvfb >/dev/null") != 0) return state.SkipWithError("needs Xvfb");
    const auto quality = static_cast<Quality>(state.range(0));
    for (auto _ : state) {
        PrivateDisplay display(1920, 1080);
        display.show(true);
        const Measured ours = runOurs(display.name(), quality, common::defaultX264Preset, 10, 0);
        state.counters["fps"] = ours.fps();
        state.counters["frames_per_10s"] = ours.fps() * 10;
        state.SetIterationTime(ours.seconds);
    }
}
BENCHMARK(Pacing)->ArgNames({"quality"})->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Encoding alone at 1600x900, 5 Mbit/s, on scrolling desktop-like content: time per frame and
// the picture quality the device sees, per preset.
void X264Preset(benchmark::State& state, const char* preset) {
    constexpr int w = 1600, h = 900, frames = 120;
    std::vector<testing::Image> inputs;
    std::vector<Picture> pictures;
    testing::Image wide{w * 2, h, {}};
    wide.bgra.resize(std::size_t(w) * 2 * 4 * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 2; ++x) {
            std::uint8_t* px = &wide.bgra[(std::size_t(y) * std::size_t(w) * 2 + std::size_t(x)) * 4];
            const bool text = (y % 24) < 12 && ((x * 7 + y * 3) % 11) < 5;
            px[0] = px[1] = px[2] = text ? 30 : static_cast<std::uint8_t>(235 - (x % 400) / 10);
            px[3] = 255;
        }
    for (int i = 0; i < frames; ++i) {
        testing::Image frame{w, h, std::vector<std::uint8_t>(std::size_t(w) * 4 * h)};
        for (int y = 0; y < h; ++y)
            std::copy_n(&wide.bgra[(std::size_t(y) * std::size_t(w) * 2 + std::size_t(i * 4)) * 4], w * 4,
                        &frame.bgra[std::size_t(y) * std::size_t(w) * 4]);
        Picture p(PixelLayout::i420, w, h);
        libyuv::ARGBToI420(frame.bgra.data(), w * 4, p.plane(0), p.stride(0), p.plane(1), p.stride(1), p.plane(2),
                           p.stride(2), w, h);
        pictures.push_back(std::move(p));
        inputs.push_back(std::move(frame));
    }
    double psnrSum = 0, bytes = 0, encodeSeconds = 0;
    long encoded = 0;
    for (auto _ : state) {
        auto compressor = common::makeX264Compressor(H264Settings{w, h, 5'000'000, 60, 45, 2}, preset);
        testing::H264Decoder decoder;
        psnrSum = bytes = 0;
        encoded = 0;
        encodeSeconds = 0;
        for (int i = 0; i < frames; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            auto out = compressor->encode(pictures[std::size_t(i)], i / 60.0);
            encodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (!out) continue;
            Bytes frame{0x48, 0, static_cast<std::uint8_t>(out->sps.size()), 0, static_cast<std::uint8_t>(out->pps.size())};
            frame.insert(frame.end(), out->sps.begin(), out->sps.end());
            frame.insert(frame.end(), out->pps.begin(), out->pps.end());
            frame.insert(frame.end(), out->data.begin(), out->data.end());
            bytes += double(out->data.size());
            for (auto& image : decoder.decode(frame)) psnrSum += testing::psnr(image, inputs[std::size_t(i)]);
            ++encoded;
        }
        state.SetIterationTime(encodeSeconds);
    }
    state.counters["ms_per_frame"] = encoded ? encodeSeconds * 1e3 / double(encoded) : 0;
    state.counters["psnr_db"] = encoded ? psnrSum / double(encoded) : 0;
    state.counters["kbit_per_s"] = encoded ? bytes * 8 / (double(encoded) / 60.0) / 1000 : 0;
}
BENCHMARK_CAPTURE(X264Preset, ultrafast, "ultrafast")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(X264Preset, superfast, "superfast")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(X264Preset, veryfast, "veryfast")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(X264Preset, faster, "faster")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Encoding alone at 1600x900, 5 Mbit/s, on a still page of text where one glyph is typed per
// frame: the bit rate and picture quality of a mostly still screen (where the quantiser floor
// matters: without one, x264 spends the whole rate on pictures that barely change).
void TypingX264(benchmark::State& state) {
    constexpr int w = 1600, h = 900, frames = 120;
    testing::Image page{w, h, std::vector<std::uint8_t>(std::size_t(w) * 4 * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = &page.bgra[(std::size_t(y) * w + std::size_t(x)) * 4];
            const bool text = y < h / 2 && (y % 24) < 12 && ((x * 7 + y * 3) % 11) < 5;
            px[0] = px[1] = px[2] = text ? 30 : 240;
            px[3] = 255;
        }
    double psnrSum = 0, bytes = 0;
    long encoded = 0;
    for (auto _ : state) {
        auto compressor = common::makeX264Compressor(H264Settings{w, h, 5'000'000, 60, 45, 2});
        testing::H264Decoder decoder;
        testing::Image screen = page;
        psnrSum = bytes = 0;
        encoded = 0;
        for (int i = 0; i < frames; ++i) {
            // The next glyph: an 8x12 block of "ink" on the empty lower half.
            const int gx = 40 + (i % 150) * 10, gy = h / 2 + 40 + (i / 150) * 24;
            for (int y = gy; y < gy + 12; ++y)
                for (int x = gx; x < gx + 8; ++x)
                    if ((x * 5 + y * 3) % 4 < 2) std::fill_n(&screen.bgra[(std::size_t(y) * w + std::size_t(x)) * 4], 3, 20);
            Picture p(PixelLayout::i420, w, h);
            libyuv::ARGBToI420(screen.bgra.data(), w * 4, p.plane(0), p.stride(0), p.plane(1), p.stride(1), p.plane(2),
                               p.stride(2), w, h);
            auto out = compressor->encode(p, i / 60.0);
            if (!out) continue;
            auto frame = Encoder::frame(*out);
            if (!frame) continue;
            bytes += double(out->data.size());
            for (auto& image : decoder.decode(*frame)) psnrSum += testing::psnr(image, screen);
            ++encoded;
        }
    }
    state.counters["psnr_db"] = encoded ? psnrSum / double(encoded) : 0;
    state.counters["kbit_per_s"] = encoded ? bytes * 8 / (double(encoded) / 60.0) / 1000 : 0;
}
BENCHMARK(TypingX264)->Unit(benchmark::kMillisecond)->Iterations(1);

// Scaling and converting a 1920x1080 BGRA screen to 1600x900 I420 (the 6:5 of balanced), per
// frame: the pipeline's way (bilinear BGRA scale, then BGRA -> I420 at the output size) against
// converting at the screen's size first and scaling the three I420 planes (a quarter of the
// bytes per pixel to scale, a third more pixels to convert).
void Scaler(benchmark::State& state) {
    constexpr int sw = 1920, sh = 1080, w = 1600, h = 900;
    std::vector<std::uint8_t> screen(std::size_t(sw) * 4 * sh);
    for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    Picture out(PixelLayout::i420, w, h);
    std::vector<std::uint8_t> scratch(std::size_t(w) * 4 * h);
    Picture full(PixelLayout::i420, sw, sh);
    const bool convertFirst = state.range(0) != 0;
    for (auto _ : state) {
        if (convertFirst) {
            libyuv::ARGBToI420(screen.data(), sw * 4, full.plane(0), full.stride(0), full.plane(1), full.stride(1),
                               full.plane(2), full.stride(2), sw, sh);
            libyuv::I420Scale(full.plane(0), full.stride(0), full.plane(1), full.stride(1), full.plane(2),
                              full.stride(2), sw, sh, out.plane(0), out.stride(0), out.plane(1), out.stride(1),
                              out.plane(2), out.stride(2), w, h, libyuv::kFilterBilinear);
        } else {
            libyuv::ARGBScale(screen.data(), sw * 4, sw, sh, scratch.data(), w * 4, w, h, libyuv::kFilterBilinear);
            libyuv::ARGBToI420(scratch.data(), w * 4, out.plane(0), out.stride(0), out.plane(1), out.stride(1),
                               out.plane(2), out.stride(2), w, h);
        }
        benchmark::DoNotOptimize(out.plane(0)[0]);
    }
}
BENCHMARK(Scaler)->ArgNames({"convert_first"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The frame path below the hand-off: grab (MIT-SHM), cursor, scale and convert, x264, on a real
// capture queue while the screen scrolls. Counts operator new on that queue per complete frame
// once running; the frame's own byte buffer and the post to the main thread come after this.
void FramePath(benchmark::State& state) {
    if (!haveTools()) return state.SkipWithError("needs Xvfb");
    PrivateDisplay display(1920, 1080);
    display.show(true);
    auto compressor = common::makeX264Compressor(H264Settings{1600, 900, 5'000'000, 60, 45, 2});
    std::atomic<long> complete{0}, ticks{0};
    std::vector<double> grabbing, encoding;  // on the queue; read after the stream stopped
    grabbing.reserve(10'000);
    encoding.reserve(10'000);
    StreamHandlers handlers;
    handlers.screen = [&](const ScreenSample& sample) {
        ++ticks;
        if (!sample.picture) return;
        ++complete;
        const double t0 = steadySeconds();
        benchmark::DoNotOptimize(compressor->encode(*sample.picture, sample.time));
        if (grabbing.size() < grabbing.capacity()) {
            grabbing.push_back(t0 - sample.time);
            encoding.push_back(steadySeconds() - t0);
        }
    };
    handlers.stopped = [](const std::string&) {};
    StreamSettings settings;
    settings.display = x11::X11Displays(display.name()).mainDisplay();  // the whole 1920x1080 screen
    settings.width = 1600;
    settings.height = 900;
    WorkerQueue queue("tidewell.capture");
    x11::X11ScreenSource source(display.name());
    auto stream = source.open(settings, queue, std::move(handlers));
    std::this_thread::sleep_for(std::chrono::seconds(1));  // warm up
    for (auto _ : state) {
        const Allocations a0 = allocations();
        const long complete0 = complete, ticks0 = ticks;
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const Allocations a1 = allocations();
        const long frames = complete - complete0;
        state.counters["complete_frames"] = double(frames);
        state.counters["samples"] = double(ticks - ticks0);
        state.counters["allocs_per_frame"] = frames ? double(a1.framePath - a0.framePath) / double(frames) : -1;
        state.SetIterationTime(3);
    }
    stream->stop();
    // Median time from reading the screen to a picture in the output layout, and of x264.
    std::sort(grabbing.begin(), grabbing.end());
    std::sort(encoding.begin(), encoding.end());
    if (!grabbing.empty()) {
        state.counters["grab_convert_ms_p50"] = grabbing[grabbing.size() / 2] * 1e3;
        state.counters["encode_ms_p50"] = encoding[encoding.size() / 2] * 1e3;
        state.counters["grab_convert_ms_p95"] = grabbing[grabbing.size() * 95 / 100] * 1e3;
        state.counters["encode_ms_p95"] = encoding[encoding.size() * 95 / 100] * 1e3;
    }
}
BENCHMARK(FramePath)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace tidewell::bench

BENCHMARK_MAIN();
