#pragma once
// Counts every operator new of this program, in all and on the frame path's threads (the
// capture queue and the encode worker). malloc from C libraries (libxcb replies, x264) is not
// seen.
#include <cstdint>

namespace tidewell::bench {

struct Allocations {
    std::uint64_t all = 0;
    std::uint64_t framePath = 0;
};
Allocations allocations();

}  // namespace tidewell::bench
