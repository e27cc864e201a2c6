#pragma once
// The displays of a wlroots compositor: its outputs as xdg-output lays them out, watched on a
// thread of their own over a connection of their own, so that outputs coming and going show in
// the next list() from any thread.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/displays.h"

namespace tidewell::wlroots {

class WaylandConnection;
class OutputRegistry;

class WlrootsDisplays final : public Displays {
public:
    // Throws ScreenError when the compositor cannot be reached or does not lay out its outputs.
    // `waylandDisplay` empty: $WAYLAND_DISPLAY.
    explicit WlrootsDisplays(const std::string& waylandDisplay);
    ~WlrootsDisplays() override;

    std::vector<DisplayInfo> list() override;
    std::uint32_t mainDisplay() override;
    // The compositor answers and offers screen copies.
    bool screenAccess() override;

private:
    void watch();
    void publish();

    std::unique_ptr<WaylandConnection> connection_;
    std::unique_ptr<OutputRegistry> registry_;  // the watcher's, after construction
    bool screencopy_ = false;
    int wake_ = -1;  // an eventfd that ends the watcher

    std::mutex mutex_;
    std::vector<DisplayInfo> displays_;
    bool lost_ = false;

    std::thread watcher_;  // last: started once the rest is there
};

}  // namespace tidewell::wlroots
