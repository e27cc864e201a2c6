#pragma once
// Everything a capture run needs on an X11 desktop, in one call for the program's wiring:
// RandR displays (share them with the controller's poll), MIT-SHM streams, system audio from
// PulseAudio, x264, TurboJPEG.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/pulse_system_audio.h"
#include "capture/capture.h"
#include "capture/x11_displays.h"
#include "capture/x11_screen_source.h"
#include "video/turbojpeg_writer.h"
#include "video/x264_compressor.h"

namespace tidewell {

// displayName empty: $DISPLAY. ownWindows: the host's top-level X windows (thread-safe).
inline CaptureServices x11CaptureServices(Loop& loop, std::shared_ptr<Displays> displays,
                                          std::function<std::vector<std::uint32_t>()> ownWindows = {},
                                          const std::string& displayName = {}) {
    CaptureServices services;
    services.loop = &loop;
    services.displays = std::move(displays);
    services.screens = std::make_shared<X11ScreenSource>(displayName);
    services.systemAudio = std::make_shared<linux_audio::PulseSystemAudioSource>();
    services.compressors = x264Compressors();
    services.jpegWriters = turboJpegWriters();
    services.ownWindows = std::move(ownWindows);
    return services;
}

}  // namespace tidewell
