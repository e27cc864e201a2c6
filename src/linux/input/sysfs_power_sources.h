#pragma once
// Batteries from /sys/class/power_supply: entries of type "Battery", in name order, with their
// "capacity" in percent.
#include <filesystem>

#include "platform/power_sources.h"

namespace tidewell::linux_power {

class SysfsPowerSources : public PowerSources {
public:
    explicit SysfsPowerSources(std::filesystem::path root = "/sys/class/power_supply") : root_(std::move(root)) {}
    std::vector<PowerSource> sources() override;

private:
    std::filesystem::path root_;
};

}  // namespace tidewell::linux_power
