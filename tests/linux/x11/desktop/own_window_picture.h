#pragma once
// For the own-window tests: one picture of the display at the root's origin as the screen stream
// gives it with the host's windows blacked out, and whether a point of it is black.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decoding/decoding.h"
#include "decoding/picture_image.h"
#include "fakes/fake_task_queue.h"
#include "linux/x11/capture/x11_displays.h"
#include "linux/x11/capture/x11_screen_source.h"

namespace tidewell::testing {

// Root-window pixels and picture pixels are the same there: the display starts at (0, 0).
inline Image pictureHiding(const std::string& display, std::vector<std::uint32_t> own) {
    StreamSettings settings;
    for (const DisplayInfo& d : x11::X11Displays(display).list()) {
        if (d.bounds.x != 0 || d.bounds.y != 0) continue;
        settings.display = d.id;
        settings.width = static_cast<int>(d.bounds.width);
        settings.height = static_cast<int>(d.bounds.height);
    }
    settings.cursor = false;
    settings.layout = PixelLayout::bgra;  // exact pixels: no colour conversion blurs the edges
    settings.ownWindows = [own] { return own; };
    Image last;
    FakeTaskQueue queue;
    StreamHandlers handlers;
    handlers.screen = [&](const ScreenSample& sample) {
        if (sample.picture) last = imageOf(*sample.picture);
    };
    handlers.stopped = [](const std::string&) {};
    x11::X11ScreenSource source(display);
    std::unique_ptr<ScreenStream> stream = source.open(settings, queue, std::move(handlers));
    queue.tick();
    stream.reset();
    return last;
}

inline bool blackAt(const Image& image, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
    const std::uint8_t* p = &image.bgra[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                         static_cast<std::size_t>(x)) * 4];
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

}  // namespace tidewell::testing
