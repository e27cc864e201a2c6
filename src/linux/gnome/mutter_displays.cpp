/*
 * Caches the display list from mutter and answers lookups from that cache without a bus call. The
 * constructor fills it with one blocking call, and each change signal then leads through refresh
 * and take to a replacement of the whole list. One mutex guards the list and the flag that tells
 * whether the last read succeeded.
 */
#include "linux/gnome/mutter_displays.h"

#include <algorithm>
#include <limits>

namespace tidewell::gnome {
namespace {

constexpr const char* service = "org.gnome.Mutter.DisplayConfig";
constexpr const char* path = "/org/gnome/Mutter/DisplayConfig";
constexpr const char* interface = "org.gnome.Mutter.DisplayConfig";

// The squared distance to the rectangle, enough for comparing. For 1920x1080 at the origin and the
// point (1930, 1100) it is 10² + 20² = 500; inside, both parts are 0.
double distanceTo(const Rect& r, Point p) {
    const double dx = std::max({static_cast<double>(r.x) - p.x, 0.0, p.x - static_cast<double>(r.x + r.width)});
    const double dy = std::max({static_cast<double>(r.y) - p.y, 0.0, p.y - static_cast<double>(r.y + r.height)});
    return dx * dx + dy * dy;
}

}  // namespace

MutterDisplays::MutterDisplays(std::shared_ptr<Bus> bus) : bus_(std::move(bus)) {
    auto state = bus_->callNow(service, path, interface, "GetCurrentState", nullptr);
    if (state) take(state.get());
    changes_ = bus_->subscribe(service, interface, "MonitorsChanged", path,
                               [this](const std::string&, GVariant*) { refresh(); });
}

void MutterDisplays::refresh() {
    std::weak_ptr<bool> alive = alive_;
    bus_->call(service, path, interface, "GetCurrentState", nullptr, [this, alive](const BusReply& reply) {
        // The reply can arrive after this object is gone. The weak pointer has expired by then, so
        // no member is touched.
        if (!alive.lock()) return;
        if (reply) {
            take(reply.value);
        } else {
            std::lock_guard lock(mutex_);
            // The old list is kept on a failed read, but screenAccess says no until a read
            // succeeds.
            answered_ = false;
        }
        // Runs with the mutex released, since the listener may well call list, which takes it
        // again.
        if (changed_) changed_();
    });
}

// Parsing happens before the lock, so readers wait only for the swap. A reply of another shape
// leaves an empty list.
void MutterDisplays::take(GVariant* state) {
    auto displays = monitorDisplaysOf(state);
    std::lock_guard lock(mutex_);
    displays_ = std::move(displays);
    answered_ = true;
}

std::vector<DisplayInfo> MutterDisplays::list() {
    std::lock_guard lock(mutex_);
    std::vector<DisplayInfo> infos;
    for (const auto& d : displays_) infos.push_back(d.info);
    return infos;
}

std::uint32_t MutterDisplays::mainDisplay() {
    std::lock_guard lock(mutex_);
    for (const auto& d : displays_)
        if (d.primary) return d.info.id;
    // With no primary marked, the first display serves; 0 means there is none.
    return displays_.empty() ? 0 : displays_.front().info.id;
}

bool MutterDisplays::screenAccess() {
    std::lock_guard lock(mutex_);
    return answered_ && !displays_.empty();
}

std::optional<std::string> MutterDisplays::connectorOf(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    for (const auto& d : displays_)
        if (d.info.id == id) return d.connector;
    return std::nullopt;
}

std::optional<MonitorDisplay> MutterDisplays::displayAt(Point point) {
    std::lock_guard lock(mutex_);
    const MonitorDisplay* best = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    for (const auto& d : displays_) {
        const Rect& r = d.info.bounds;
        // Right and bottom edges are exclusive: x = 1920 belongs to the neighbour starting there,
        // not to a display 1920 wide at 0.
        if (point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height) return d;
        const double distance = distanceTo(d.info.bounds, point);
        if (distance < bestDistance) {
            best = &d;
            bestDistance = distance;
        }
    }
    if (!best) return std::nullopt;
    // A copy is returned because the list may be replaced once the lock is released. Of two
    // equally near displays, the earlier listed wins.
    return *best;
}

}  // namespace tidewell::gnome
