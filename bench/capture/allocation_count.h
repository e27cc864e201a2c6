#pragma once
// Counts every operator new of this program, in all and on the capture queue's thread (the
// thread named "tidewell.capture"). malloc from C libraries (libxcb replies, x264) is not seen.
#include <cstdint>

namespace tidewell::bench {

struct Allocations {
    std::uint64_t all = 0;
    std::uint64_t captureQueue = 0;
};
Allocations allocations();

}  // namespace tidewell::bench
