#pragma once
// Session power on GNOME: locking through the desktop's screensaver service (else logind),
// display sleep and wake through mutter's power-save mode. Every call is sent, not awaited.
#include <memory>

#include "core/platform/session_power.h"
#include "linux/gnome/bus.h"

namespace tidewell::gnome {

class GnomeSessionPower final : public SessionPower {
public:
    explicit GnomeSessionPower(std::shared_ptr<Bus> bus) : bus_(std::move(bus)) {}
    void lock() override;
    std::optional<std::string> sleepDisplay() override;
    void wakeDisplay() override;

private:
    void powerSaveMode(int mode);
    std::shared_ptr<Bus> bus_;
};

}  // namespace tidewell::gnome
