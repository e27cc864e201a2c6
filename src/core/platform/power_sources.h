#pragma once
// Batteries and other power sources, in the system's order.
#include <cstdint>
#include <optional>
#include <vector>

namespace tidewell {

struct PowerSource {
    std::optional<std::int64_t> capacity;  // percent, when the source reports one
    bool operator==(const PowerSource&) const = default;
};

class PowerSources {
public:
    virtual ~PowerSources() = default;
    virtual std::vector<PowerSource> sources() = 0;
};

}  // namespace tidewell
