#pragma once
// The time stamp Wayland's virtual input protocols take: milliseconds of a monotonic clock.
#include <chrono>
#include <cstdint>

namespace tidewell::wlroots {

inline std::uint32_t eventTimeNow() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace tidewell::wlroots
