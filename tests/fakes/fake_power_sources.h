/*
 * Hands back whatever power sources the test has put in its public list.
 */
#pragma once
#include <vector>

#include "core/platform/power_sources.h"

namespace tidewell::testing {

class FakePowerSources : public PowerSources {
public:
    std::vector<PowerSource> list;
    std::vector<PowerSource> sources() override { return list; }
};

}  // namespace tidewell::testing
