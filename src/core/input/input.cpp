/*
 * Creates the Input and answers questions about displays, where a failed read becomes an empty
 * list and so an empty rectangle from bounds().
 */
#include "core/input/input.h"

#include "core/platform/screen_stream.h"

namespace tidewell {

std::shared_ptr<Input> Input::create(Platform platform) {
    // The constructor is private, so make_shared can't reach it.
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

std::uint32_t screenId(std::optional<std::uint32_t> reported, Displays& displays) {
    return reported ? *reported : displays.mainDisplay();
}

}  // namespace tidewell
