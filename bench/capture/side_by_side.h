#pragma once
// One measured run of a capture pipeline on a display: frames per second, CPU seconds per frame,
// and (ours only) capture-to-frame-callback latency and allocations per frame.
#include <sys/types.h>

#include <memory>
#include <string>

#include "core/platform/displays.h"
#include "core/platform/screen_stream.h"
#include "core/protocol/records.h"

namespace tidewell::bench {

// utime + stime of a running process (all its threads), in seconds.
double processCpu(pid_t pid);

struct Measured {
    double seconds = 0;
    long frames = 0;
    double cpuSeconds = 0;
    double latencyP50 = 0, latencyP95 = 0, latencyP99 = 0;  // seconds
    double allocationsPerFrame = 0;
    double framePathAllocationsPerFrame = 0;
    double fps() const { return seconds > 0 ? double(frames) / seconds : 0; }
    double cpuPerFrame() const { return frames > 0 ? cpuSeconds / double(frames) : 0; }
};

// cpus > 0: both pipelines run on the same `cpus` processors (the X server is not limited).

// Our capture and encoder (Capture + the screens' stream + x264) on the main display,
// acknowledging every frame at once.
Measured runCapture(std::shared_ptr<Displays> displays, std::shared_ptr<ScreenSource> screens, Quality quality,
                    const std::string& preset, double seconds, int cpus);
// The same on an X display.
Measured runOurs(const std::string& display, Quality quality, const std::string& preset, double seconds, int cpus);

// ffmpeg -f x11grab + libx264 at the same size, bit rate, preset and zero-latency tuning.
Measured runFfmpeg(const std::string& display, int screenWidth, int screenHeight, int width, int height,
                   long bitRate, const std::string& preset, double seconds, int cpus);

}  // namespace tidewell::bench
