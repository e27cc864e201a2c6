#pragma once
// Lock through the session (the desktop's screensaver service on the session bus, else
// `loginctl lock-session`), display sleep and wake through DPMS.
#include <memory>

#include "linux/x11/connection.h"
#include "core/platform/session_power.h"

namespace tidewell::x11 {

class X11SessionPower : public SessionPower {
public:
    explicit X11SessionPower(std::shared_ptr<XConnection> connection) : connection_(std::move(connection)) {}
    void lock() override;
    std::optional<std::string> sleepDisplay() override;
    void wakeDisplay() override;

private:
    bool dpmsCapable();
    std::shared_ptr<XConnection> connection_;
};

// Asks the session bus's screensaver service to lock; false when no such service runs.
bool lockThroughScreensaver();

}  // namespace tidewell::x11
