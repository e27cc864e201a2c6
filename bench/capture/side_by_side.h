#pragma once
// One measured run of a capture pipeline on a display: frames per second, CPU seconds per frame,
// and (ours only) capture-to-frame-callback latency and allocations per frame.
#include <string>

#include "core/protocol/records.h"

namespace tidewell::bench {

struct Measured {
    double seconds = 0;
    long frames = 0;
    double cpuSeconds = 0;
    double latencyP50 = 0, latencyP95 = 0, latencyP99 = 0;  // seconds
    double allocationsPerFrame = 0;
    double framePathAllocationsPerFrame = 0;
    double frameBytes = 0;  // compressed bytes of the measured frames (ours only)
    double fps() const { return seconds > 0 ? double(frames) / seconds : 0; }
    double cpuPerFrame() const { return frames > 0 ? cpuSeconds / double(frames) : 0; }
};

// cpus > 0: both pipelines run on the same `cpus` processors (the X server is not limited).

// Our capture and encoder (Capture + X11 stream + x264), acknowledging every frame at once.
Measured runOurs(const std::string& display, Quality quality, const std::string& preset, double seconds, int cpus);

// ffmpeg -f x11grab + libx264 at the same size, bit rate, preset and zero-latency tuning, with
// its own defaults otherwise (threads, scaler), as a user would run it.
Measured runFfmpeg(const std::string& display, int screenWidth, int screenHeight, int width, int height,
                   long bitRate, const std::string& preset, double seconds, int cpus);

// What the encoder made of its input over a short run, by ffmpeg's psnr and ssim filters on
// the decoded stream against the pictures that went into the encoder (the scaled screen).
struct PictureQuality {
    double psnrY = 0;  // dB
    double ssimY = 0;
    double bitsPerSecond = 0;  // over the frames encoded, at 60 a second (ffmpeg only)
    bool measured = false;
};
PictureQuality qualityOfOurs(const std::string& display, Quality quality, const std::string& preset, double seconds,
                             int cpus);
PictureQuality qualityOfFfmpeg(const std::string& display, int screenWidth, int screenHeight, int width, int height,
                               long bitRate, const std::string& preset, double seconds, int cpus);

}  // namespace tidewell::bench
