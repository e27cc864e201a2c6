#include "linux/input/randr_layout.h"

#include <xcb/randr.h>

namespace tidewell::x11 {

std::vector<DisplayArea> RandrLayout::read(std::uint32_t* primary) {
    xcb_connection_t* c = connection_->get();
    std::vector<DisplayArea> areas;
    auto cookie = xcb_randr_get_monitors(c, connection_->root(), 1);
    Reply<xcb_randr_get_monitors_reply_t> reply(xcb_randr_get_monitors_reply(c, cookie, nullptr));
    if (reply) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
            const auto* monitor = it.data;
            areas.push_back({monitor->name, {static_cast<double>(monitor->x), static_cast<double>(monitor->y),
                                             static_cast<double>(monitor->width), static_cast<double>(monitor->height)}});
            if (monitor->primary && primary && !*primary) *primary = monitor->name;
        }
    }
    if (areas.empty()) {
        auto geometry = xcb_get_geometry(c, connection_->root());
        Reply<xcb_get_geometry_reply_t> root(xcb_get_geometry_reply(c, geometry, nullptr));
        if (root) areas.push_back({connection_->root(), {0, 0, static_cast<double>(root->width),
                                                         static_cast<double>(root->height)}});
    }
    return areas;
}

std::vector<DisplayArea> RandrLayout::displays() { return read(nullptr); }

std::uint32_t RandrLayout::mainDisplay() {
    std::uint32_t primary = 0;
    auto areas = read(&primary);
    if (primary) return primary;
    return areas.empty() ? 0 : areas.front().id;
}

}  // namespace tidewell::x11
