#include "input/input.h"

#include <string_view>

#include "platform/screen_stream.h"

namespace tidewell {

std::shared_ptr<Input> Input::create(Platform platform) {
    return std::shared_ptr<Input>(new Input(std::move(platform)));
}

Input::Input(Platform platform) : platform_(std::move(platform)) {}

std::vector<DisplayInfo> Input::displays() {
    try {
        return platform_.displays.list();
    } catch (const ScreenError&) {
        return {};
    }
}

Rect Input::bounds(std::uint32_t display) {
    for (const auto& info : displays())
        if (info.id == display) return info.bounds;
    return {};
}

std::optional<std::string> Input::frontmostName() {
    auto front = platform_.applications.frontmost();
    if (!front) return std::nullopt;
    return front->name;
}

bool Input::trusted() { return platform_.permission.trusted(); }

std::optional<std::int64_t> Input::batteryLevel() {
    for (const auto& source : platform_.powerSources.sources())
        if (source.capacity) return source.capacity;
    return std::nullopt;
}

std::map<std::uint32_t, std::string> Input::loopbacks() {
    std::map<std::uint32_t, std::string> found;
    constexpr std::string_view loopbackDriver = "BlackHole";
    for (const auto& sink : platform_.audioDevices.sinks()) {
        if (sink.nullSink || sink.name.starts_with(loopbackDriver) || sink.description.starts_with(loopbackDriver))
            found.emplace(sink.id, sink.description.empty() ? sink.name : sink.description);
    }
    return found;
}

std::uint32_t screenId(std::optional<std::uint32_t> reported, Displays& displays) {
    return reported ? *reported : displays.mainDisplay();
}

}  // namespace tidewell
