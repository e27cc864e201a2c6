#include "linux/x11/capture/x11_monitors.h"

#include <xcb/randr.h>

#include <algorithm>

#include "linux/x11/capture/capture_connection.h"
#include "core/platform/screen_stream.h"

namespace tidewell::x11 {

MonitorListing readMonitors(XConnection& x) {
    xcb_connection_t* c = x.get();
    MonitorListing listing;
    const auto whole = [&] {
        listing.displays = {DisplayInfo{1, "Screen", Rect{0, 0, x.width(), x.height()}, 1.0}};
        listing.main = 1;
        return listing;
    };

    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!randr || !randr->present) return whole();
    Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5))
        return whole();
    Reply<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, x.root(), 1), nullptr));
    if (!monitors) {
        if (x.broken()) throw ScreenError(displayLostText);
        return whole();
    }

    struct Pending {
        DisplayInfo info;
        bool primary;
        xcb_get_atom_name_cookie_t name;
    };
    std::vector<Pending> pending;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* m = it.data;
        pending.push_back({DisplayInfo{m->name, {}, Rect{m->x, m->y, m->width, m->height}, 1.0}, m->primary != 0,
                           xcb_get_atom_name(c, m->name)});
    }
    for (auto& p : pending) {
        Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(c, p.name, nullptr));
        if (name) p.info.name.assign(xcb_get_atom_name_name(name.get()), static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())));
        if (p.primary && listing.main == 0) listing.main = p.info.id;
        listing.displays.push_back(std::move(p.info));
    }
    if (listing.displays.empty()) return whole();
    if (listing.main == 0) listing.main = listing.displays.front().id;
    return listing;
}

std::optional<Rect> monitorBounds(XConnection& x, std::uint32_t id) {
    const MonitorListing listing = readMonitors(x);
    const auto shown = std::find_if(listing.displays.begin(), listing.displays.end(),
                                    [&](const DisplayInfo& d) { return d.id == id; });
    if (shown == listing.displays.end()) return std::nullopt;
    return shown->bounds;
}

}  // namespace tidewell::x11
