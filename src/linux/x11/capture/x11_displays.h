#pragma once
// Displays of an X server: its RandR 1.5 monitors (x11_monitors.h), over one connection that is
// opened again when it breaks.
#include <memory>
#include <mutex>
#include <string>

#include "linux/x11/capture/x11_monitors.h"
#include "core/platform/displays.h"

namespace tidewell::x11 {

class XConnection;

class X11Displays final : public Displays {
public:
    explicit X11Displays(std::string displayName = {});
    ~X11Displays() override;

    std::vector<DisplayInfo> list() override;
    std::uint32_t mainDisplay() override;
    bool screenAccess() override;

private:
    MonitorListing read();
    XConnection& connection();  // under mutex_; reopened when broken

    std::string displayName_;
    std::mutex mutex_;
    std::shared_ptr<XConnection> connection_;
};

}  // namespace tidewell::x11
