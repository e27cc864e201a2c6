#include "linux/common/video/encoder_threads.h"

#include <sched.h>

#include <algorithm>
#include <cstdint>

namespace tidewell::common {

int encoderThreads(int processors, int width, int height) {
    // Measured at 60 fps on screen content: one thread keeps up at 960 px, two at 1600 px,
    // four at 2560 px; more slices than that cost quality for no time.
    constexpr std::int64_t pixelsPerThread = 1'050'000;
    constexpr int most = 4;
    const std::int64_t pixels = std::int64_t{std::max(width, 0)} * std::max(height, 0);
    const auto bySize = static_cast<int>(std::clamp<std::int64_t>((pixels + pixelsPerThread - 1) / pixelsPerThread, 1, most));
    return std::clamp(bySize, 1, std::max(processors, 1));
}

int usableProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
    return std::max(CPU_COUNT(&allowed), 1);
}

}  // namespace tidewell::common
