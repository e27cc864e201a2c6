#pragma once
// The displays of a GNOME session, read from mutter's display configuration and read again
// whenever it says the monitors changed. The list is kept under a lock, so capture queues read
// it while the main thread refreshes it; the refresh itself is an asynchronous call.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/displays.h"
#include "linux/gnome/bus.h"
#include "linux/gnome/monitor_state.h"

namespace tidewell::gnome {

class MutterDisplays final : public Displays {
public:
    // Reads the monitors once, blocking (at start, before the loop runs), then follows changes.
    explicit MutterDisplays(std::shared_ptr<Bus> bus);
    ~MutterDisplays() override { *alive_ = false; }

    std::vector<DisplayInfo> list() override;
    std::uint32_t mainDisplay() override;
    bool screenAccess() override;

    // The connector of display `id`; none when no such display is listed now. Thread-safe.
    std::optional<std::string> connectorOf(std::uint32_t id);
    // The display whose rectangle holds `point`, else the nearest one; none when there are no displays.
    std::optional<MonitorDisplay> displayAt(Point point);
    // Called on the main thread after every change of the list (the first read excluded).
    void onChange(std::function<void()> changed) { changed_ = std::move(changed); }
    // Asks mutter again now (main thread); also done on every MonitorsChanged.
    void refresh();

private:
    void take(GVariant* state);

    std::shared_ptr<Bus> bus_;
    std::unique_ptr<Bus::Subscription> changes_;
    std::function<void()> changed_;
    std::mutex mutex_;
    std::vector<MonitorDisplay> displays_;
    bool answered_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tidewell::gnome
