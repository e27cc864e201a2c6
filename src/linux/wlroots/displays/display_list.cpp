/*
 * Turns output descriptions into the host's display list and picks the main one, as pure functions
 * with no state or connection.
 */
#include "linux/wlroots/displays/display_list.h"

namespace tidewell::wlroots {

std::uint32_t displayId(const std::string& name) {
    // FNV-1a: a fixed function of the name alone, unlike std::hash.
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : name) {
        // The loop reads unsigned char, so bytes above 127 hash alike whether or not plain char is
        // signed.
        hash ^= c;
        hash *= 16777619u;
    }
    return hash == 0 ? 1 : hash;
}

// An output 3840 pixels wide and 1920 points wide gets scale 2.0. With pixelWidth still 0, the
// scale keeps its default.
std::vector<DisplayInfo> displaysOf(const std::vector<OutputDescription>& outputs) {
    std::vector<DisplayInfo> displays;
    for (const OutputDescription& o : outputs) {
        if (o.name.empty() || isEmpty(o.logical)) continue;
        DisplayInfo d;
        d.id = displayId(o.name);
        d.name = o.name;
        d.bounds = o.logical;
        // A scaled output has more pixels than layout points.
        if (o.pixelWidth > 0) d.scale = static_cast<double>(o.pixelWidth) / static_cast<double>(o.logical.width);
        displays.push_back(std::move(d));
    }
    return displays;
}

std::uint32_t mainDisplayOf(const std::vector<DisplayInfo>& displays) {
    for (const DisplayInfo& d : displays)
        if (d.bounds.x == 0 && d.bounds.y == 0) return d.id;
    return displays.empty() ? 0 : displays.front().id;
}

}  // namespace tidewell::wlroots
