#include "core/sharing/desktop_status.h"

#include <exception>
#include <string_view>

namespace tidewell {

std::vector<DisplayInfo> DesktopStatus::displays() {
    try {
        return seams_.displays.list();
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<Screen> DesktopStatus::screens() { return screensOf(displays()); }

std::uint32_t DesktopStatus::mainDisplay() {
    try {
        return seams_.displays.mainDisplay();
    } catch (const std::exception&) {
        return 0;
    }
}

std::optional<Rect> DesktopStatus::bounds(std::uint32_t display) {
    for (const DisplayInfo& info : displays()) {
        if (info.id != display) continue;
        if (isEmpty(info.bounds)) return std::nullopt;
        return info.bounds;
    }
    return std::nullopt;
}

std::optional<std::string> DesktopStatus::frontmostApp() {
    const auto front = seams_.applications.frontmost();
    if (!front) return std::nullopt;
    return front->name;
}

std::optional<std::int64_t> DesktopStatus::batteryLevel() {
    for (const auto& source : seams_.powerSources.sources())
        if (source.capacity) return source.capacity;
    return std::nullopt;
}

std::map<std::uint32_t, std::string> DesktopStatus::loopbacks() {
    std::map<std::uint32_t, std::string> found;
    constexpr std::string_view loopbackDriver = "BlackHole";
    for (const auto& sink : seams_.audioDevices.sinks()) {
        if (sink.nullSink || sink.name.starts_with(loopbackDriver) || sink.description.starts_with(loopbackDriver))
            found.emplace(sink.id, sink.description.empty() ? sink.name : sink.description);
    }
    return found;
}

}  // namespace tidewell
