// The PipeWire screen stream on a producer of the tests' own in the test desktop's PipeWire
// (run under scripts/with-test-env.sh; skipped elsewhere). Frames are sent one at a time, each
// once the previous has arrived, so the numbers are the stream's cost, not a queue's.
//
// What to read: stream_cpu_ms_per_frame (the stream's PipeWire thread: damage copy, cursor,
// scale and convert), send_to_sample_ms p50/p95 (the producer's buffer written and queued, to
// the sample on the capture queue), fps of that closed loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/capture/worker_queue.h"
#include "linux/common/pipewire/pipewire_stream.h"
#include "linux/common/pipewire/test_producer.h"

namespace tidewell::bench {
namespace {

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU seconds of this process's threads with that name so far.
double threadCpu(const std::string& name) {
    double ticks = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string n;
        std::getline(comm, n);
        if (n != name) continue;
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // Fields after the parenthesised name: state is the 3rd field, utime the 14th, stime the 15th.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        const std::vector<std::string> fields((std::istream_iterator<std::string>(rest)), std::istream_iterator<std::string>());
        if (fields.size() > 12) ticks += std::stod(fields[11]) + std::stod(fields[12]);
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// Args: frame width, height, damage (0: the whole frame, 1: one 256 x 256 square moving),
// output layout (0: I420, 1: BGRA).
void PipeWireStreamFrames(benchmark::State& state) {
    const char* runtime = std::getenv("TIDEWELL_TEST_GNOME_RUNTIME");
    if (!runtime) return state.SkipWithError("needs the test desktop's PipeWire (run under scripts/with-test-env.sh)");
    setenv("PIPEWIRE_RUNTIME_DIR", runtime, 1);
    const int w = int(state.range(0)), h = int(state.range(1));
    const bool square = state.range(2) != 0;
    const PixelLayout layout = state.range(3) == 0 ? PixelLayout::i420 : PixelLayout::bgra;
    std::vector<testing::Image> frames;
    for (int i = 0; i < 8; ++i) frames.push_back(testing::testPattern(w, h, i));

    testing::TestProducer producer({w, h, 0, true, true});
    WorkerQueue queue("tidewell.capture");
    std::mutex mutex;
    std::condition_variable arrived;
    long pictures = 0;
    double lastArrival = 0;
    StreamHandlers handlers;
    handlers.screen = [&](const ScreenSample& sample) {
        if (sample.status != SampleStatus::complete) return;
        std::lock_guard lock(mutex);
        ++pictures;
        lastArrival = steadyNow();
        arrived.notify_all();
    };
    handlers.stopped = [](const std::string&) {};
    StreamSettings settings;
    settings.width = w;
    settings.height = h;
    settings.layout = layout;
    common::PipeWireStream stream(common::PipeWireTarget{producer.node(), -1}, settings, queue, handlers);
    if (!producer.waitStreaming()) return state.SkipWithError("the producer never streamed");

    std::vector<double> latencies;
    double cpu = 0, seconds = 0;
    long sent = 0;
    for (auto _ : state) {
        const double cpu0 = threadCpu("tidewell-screen"), t0 = steadyNow();
        for (int i = 0; i < 300; ++i) {
            const int side = 256, x = (i * 37) % std::max(1, w - side), y = (i * 23) % std::max(1, h - side);
            std::vector<Rect> damage{square ? Rect{x, y, side, side} : Rect{0, 0, w, h}};
            const double sendTime = steadyNow();
            long before;
            {
                std::lock_guard lock(mutex);
                before = pictures;
            }
            producer.send(frames[std::size_t(i) % frames.size()], damage,
                          testing::ProducedCursor{true, x + 10, y + 10, std::nullopt});
            std::unique_lock lock(mutex);
            if (!arrived.wait_for(lock, std::chrono::seconds(5), [&] { return pictures > before; }))
                return state.SkipWithError("a frame did not arrive");
            latencies.push_back(lastArrival - sendTime);
            ++sent;
        }
        seconds += steadyNow() - t0;
        cpu += threadCpu("tidewell-screen") - cpu0;
        state.SetIterationTime(steadyNow() - t0);
    }
    stream.stop();
    state.counters["fps"] = seconds > 0 ? double(sent) / seconds : 0;
    state.counters["stream_cpu_ms_per_frame"] = sent ? cpu * 1e3 / double(sent) : 0;
    state.counters["send_to_sample_p50_ms"] = percentile(latencies, 0.5) * 1e3;
    state.counters["send_to_sample_p95_ms"] = percentile(latencies, 0.95) * 1e3;
}
BENCHMARK(PipeWireStreamFrames)
    ->ArgNames({"w", "h", "square", "bgra"})
    ->Args({1920, 1080, 0, 0})
    ->Args({1920, 1080, 1, 0})
    ->Args({1920, 1080, 1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tidewell::bench
