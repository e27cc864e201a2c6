#pragma once
// Displays of an X server through RandR 1.5 monitors: id = the monitor's name atom, name = the
// monitor's name, bounds in root-window pixels, main = the primary monitor, else the first.
// A server without monitors shows its whole screen as one display named "Screen".
#include <memory>
#include <mutex>
#include <string>

#include "platform/displays.h"

namespace tidewell {

class XConnection;

class X11Displays final : public Displays {
public:
    explicit X11Displays(std::string displayName = {});
    ~X11Displays() override;

    std::vector<DisplayInfo> list() override;
    std::uint32_t mainDisplay() override;
    bool screenAccess() override;

private:
    struct Listing {
        std::vector<DisplayInfo> displays;
        std::uint32_t main = 0;
    };
    Listing read();
    XConnection& connection();  // under mutex_; reopened when broken

    std::string displayName_;
    std::mutex mutex_;
    std::unique_ptr<XConnection> connection_;
};

}  // namespace tidewell
