/*
 * Measures two capture pipelines the same way: a second of warm-up, then the difference between
 * counters read before and after a sleep of the requested length. runCapture works inside this
 * process, where a wrapped compressor queues sample times and the frame callback takes them back
 * to get the latency. runFfmpeg starts a separate process and knows it only through /proc and its
 * progress file, so its latency and allocation figures stay 0. Both take their processors from
 * processorList, so equal cpus gives equal limits.
 */
#include "side_by_side.h"

#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <mutex>
#include <thread>
#include <vector>

#include "allocation_count.h"
#include "core/capture/capture.h"
#include "linux/x11/capture/x11_displays.h"
#include "linux/x11/capture/x11_screen_source.h"
#include "fakes/thread_loop.h"
#include "linux/common/video/turbojpeg_writer.h"
#include "linux/common/video/x264_compressor.h"

extern char** environ;

namespace tidewell::bench {

namespace {

double steady() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double cpuOf(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Sample times in encoding order, read back in delivery order (the same order). A fixed ring:
// the measurement must not allocate on the frame path it measures.
class Stamps {
public:
    // The write slot follows the oldest entry by count_: with head_ 62 and count_ 3, slots 62, 63
    // and 0 are in use and the new time goes to slot 1.
    void push(double t) {
        std::lock_guard lock(mutex_);
        ring_[(head_ + count_++) % ring_.size()] = t;
    }
    double pop() {
        std::lock_guard lock(mutex_);
        if (count_ == 0) return 0;
        const double t = ring_[head_];
        head_ = (head_ + 1) % ring_.size();
        --count_;
        return t;
    }

private:
    std::mutex mutex_;
    std::array<double, 64> ring_{};
    std::size_t head_ = 0, count_ = 0;
};

// Passes pictures to the inner compressor and queues the sample time only when output came back. A
// stamp for a picture without output would never be popped by its own frame and would shift the
// latency of those after it.
class Stamping final : public H264Compressor {
public:
    Stamping(std::unique_ptr<H264Compressor> inner, Stamps& stamps) : inner_(std::move(inner)), stamps_(stamps) {}
    std::optional<H264Output> encode(const Picture& picture, Loop::Seconds time) override {
        auto out = inner_->encode(picture, time);
        if (out) stamps_.push(time);
        return out;
    }

private:
    std::unique_ptr<H264Compressor> inner_;
    Stamps& stamps_;
};

// The last `cpus` processors this process may use, as a taskset list ("" for no limit).
std::string processorList(int cpus) {
    if (cpus <= 0) return {};
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::vector<int> ids;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &allowed)) ids.push_back(i);
    std::string list;
    // Starts cpus entries before the end, or at 0 when fewer are allowed: with processors 0 to 7
    // and cpus 2 the list is "6,7".
    for (std::size_t i = ids.size() > std::size_t(cpus) ? ids.size() - std::size_t(cpus) : 0; i < ids.size(); ++i)
        list += (list.empty() ? "" : ",") + std::to_string(ids[i]);
    return list;
}

// Limits the calling thread (and the threads it starts) to the listed processors; restores on
// destruction.
class Pinned {
public:
    explicit Pinned(const std::string& list) {
        // Read before the early return, because the destructor restores before_ even when the list
        // is empty.
        sched_getaffinity(0, sizeof before_, &before_);
        if (list.empty()) return;
        cpu_set_t set;
        CPU_ZERO(&set);
        std::istringstream ids(list);
        for (std::string id; std::getline(ids, id, ',');) CPU_SET(std::stoi(id), &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    ~Pinned() { sched_setaffinity(0, sizeof before_, &before_); }
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;

private:
    cpu_set_t before_;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // The index is p times the count, rounded down and kept inside the array: 10 values at p 0.99
    // give 9.9, so index 9, the largest.
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * double(values.size())))];
}

}  // namespace

Measured runOurs(const std::string& display, Quality quality, const std::string& preset, double seconds, int cpus) {
    return runCapture(std::make_shared<x11::X11Displays>(display), std::make_shared<x11::X11ScreenSource>(display), quality, preset,
                      seconds, cpus);
}

Measured runCapture(std::shared_ptr<Displays> displays, std::shared_ptr<ScreenSource> screens, Quality quality,
                    const std::string& preset, double seconds, int cpus) {
    // Must come before ThreadLoop: new threads inherit the affinity of the thread that starts
    // them, while threads already running keep theirs.
    const Pinned pinned(processorList(cpus));
    Stamps stamps;
    std::vector<double> latencies;
    latencies.reserve(20'000);
    std::atomic<long> frames{0};
    std::atomic<bool> measuring{false};
    Measured m;
    {
        // Declared first in this block so that it is destroyed last, after the capture and the
        // services that hold its raw pointer. The block closes before the percentiles read
        // latencies.
        testing::ThreadLoop loop;
        CaptureServices services;
        services.loop = &loop;
        services.displays = displays;
        services.screens = screens;
        services.compressors = [&stamps, preset](const H264Settings& settings) -> std::unique_ptr<H264Compressor> {
            auto inner = common::makeX264Compressor(settings, preset);
            if (!inner) return nullptr;
            return std::make_unique<Stamping>(std::move(inner), stamps);
        };
        services.jpegWriters = common::turboJpegWriters();
        auto capture = Capture::create(services);
        // The callback is stored in the capture itself, so a shared_ptr in it would keep the
        // capture alive forever.
        std::weak_ptr<Capture> weak = capture;
        capture->frame = [&, weak](Bytes) {
            // Pops during warm-up too, or the queue would fall out of step with the frames. The
            // subtraction needs the time given to encode() to be on the steady clock.
            const double latency = steady() - stamps.pop();
            // Stopping at the reserved capacity keeps push_back from reallocating on the measured
            // path; 20,000 entries last about 333 seconds at 60 frames per second.
            if (measuring && latencies.size() < latencies.capacity()) latencies.push_back(latency);
            ++frames;
            if (auto c = weak.lock()) c->acknowledge();  // a device that answers at once
        };
        const std::uint32_t id = displays->mainDisplay();
        loop.run([&] { capture->start(id, quality, false, true); });
        std::this_thread::sleep_for(std::chrono::seconds(1));  // warm up: encoder, rate control

        loop.run([&] { measuring = true; });
        const long frames0 = frames;
        const double cpu0 = cpuOf(RUSAGE_SELF), t0 = steady();
        // Read last before the sleep and first after it, so the other readings do not fall between
        // the two allocation counts.
        const Allocations a0 = allocations();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const Allocations a1 = allocations();
        const double t1 = steady(), cpu1 = cpuOf(RUSAGE_SELF);
        const long frames1 = frames;
        loop.run([&] {
            measuring = false;
            capture->stop();
        });
        m.seconds = t1 - t0;
        m.frames = frames1 - frames0;
        m.cpuSeconds = cpu1 - cpu0;
        if (m.frames > 0) {
            m.allocationsPerFrame = double(a1.all - a0.all) / double(m.frames);
            m.framePathAllocationsPerFrame = double(a1.framePath - a0.framePath) / double(m.frames);
        }
    }
    m.latencyP50 = percentile(latencies, 0.50);
    m.latencyP95 = percentile(latencies, 0.95);
    m.latencyP99 = percentile(latencies, 0.99);
    return m;
}

double processCpu(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself hold spaces or parentheses, so fields
    // are counted from the last one. The text after it begins with field 3, the state; fields 14
    // and 15 are user and system time in clock ticks. At 100 ticks per second, 250 ticks give 2.5
    // seconds. An unreadable file gives 0.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::stod(field);
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

namespace {

// The newest (frame, out_time) block of ffmpeg's progress file.
std::pair<long, double> progressOf(const std::string& path) {
    std::ifstream progress(path);
    std::string line;
    long frame = 0, lastFrame = 0;
    double lastTime = 0;
    while (std::getline(progress, line)) {
        // The frame number is held back until its block's time line arrives, so a block cut off
        // between the two leaves the previous pair in place. frame=120 followed by
        // out_time_us=2000000 gives {120, 2.0}.
        if (line.rfind("frame=", 0) == 0) frame = std::atol(line.c_str() + 6);
        if (line.rfind("out_time_us=", 0) == 0) {
            lastFrame = frame;
            lastTime = std::atof(line.c_str() + 12) / 1e6;
        }
    }
    return {lastFrame, lastTime};
}

}  // namespace

Measured runFfmpeg(const std::string& display, int screenWidth, int screenHeight, int width, int height, long bitRate,
                   const std::string& preset, double seconds, int cpus) {
    char progressPath[] = "/tmp/tidewell-ffmpeg-XXXXXX";
    const int fd = mkstemp(progressPath);
    close(fd);
    const std::string threads = std::to_string(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    // taskset needs a list even without a limit, so CPU_SETSIZE stands for every allowed
    // processor. It then replaces itself with ffmpeg, which makes pid ffmpeg's own for processCpu
    // and kill.
    std::vector<std::string> args = {
        "taskset", "-c", processorList(cpus).empty() ? processorList(CPU_SETSIZE) : processorList(cpus),
        "ffmpeg", "-hide_banner", "-loglevel", "fatal", "-nostdin", "-y",
        "-f", "x11grab", "-draw_mouse", "1", "-framerate", "60",
        "-video_size", std::to_string(screenWidth) + "x" + std::to_string(screenHeight), "-i", display + "+0,0",
        "-progress", progressPath, "-stats_period", "0.1",
        "-vf", "scale=" + std::to_string(width) + ":" + std::to_string(height) + ":flags=bilinear",
        "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", preset, "-tune", "zerolatency",
        "-profile:v", "main", "-bf", "0", "-g", "45", "-b:v", std::to_string(bitRate), "-threads", threads,
        "-f", "null", "-"};
    std::vector<char*> argv;
    // argv points into the strings of args, which must not change or go away before the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    Measured m;
    if (posix_spawnp(&pid, "taskset", nullptr, nullptr, argv.data(), environ) != 0) return m;
    std::this_thread::sleep_for(std::chrono::seconds(1));  // warm up, as ours
    const double cpu0 = processCpu(pid), t0 = steady();
    const auto [frames0, time0] = progressOf(progressPath);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu1 = processCpu(pid), t1 = steady();
    const auto [frames1, time1] = progressOf(progressPath);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    unlink(progressPath);
    // Frame rate from ffmpeg's own progress blocks; CPU over the same stretch of wall time.
    const double fps = time1 > time0 ? double(frames1 - frames0) / (time1 - time0) : 0;
    m.seconds = t1 - t0;
    // Progress blocks do not line up with the sleep, so the count is rate times wall time: frames
    // 120 to 420 over times 2.0 to 7.0 give 60 per second, and 5.5 measured seconds give 330.
    m.frames = static_cast<long>(fps * m.seconds);
    m.cpuSeconds = cpu1 - cpu0;
    return m;
}

}  // namespace tidewell::bench
