#pragma once
// The computer's own batteries from /sys/class/power_supply: entries of type "Battery", in name
// order, with their "capacity" in percent. Batteries of attached devices (a wireless mouse or
// keyboard, scope "Device") are not the computer's and are left out.
#include <filesystem>

#include "core/platform/power_sources.h"

namespace tidewell::common {

class SysfsPowerSources : public PowerSources {
public:
    explicit SysfsPowerSources(std::filesystem::path root = "/sys/class/power_supply") : root_(std::move(root)) {}
    std::vector<PowerSource> sources() override;

private:
    std::filesystem::path root_;
};

}  // namespace tidewell::common
