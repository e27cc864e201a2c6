// x264's thread count: from the frame size, never more than the processors the process may use.
#include "linux/common/video/encoder_threads.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <vector>

namespace tidewell::common {
namespace {

TEST(EncoderThreads, FollowTheFrameSizeWithinTheUsableProcessors) {
    struct Case {
        int processors, width, height, threads;
    };
    const std::vector<Case> cases = {
        {15, 960, 540, 1},    {15, 960, 622, 1},   {15, 1280, 800, 1},  {15, 1600, 900, 2},
        {15, 1920, 1080, 2},  {15, 2560, 1440, 4}, {15, 2560, 1662, 4}, {64, 3840, 2160, 4},
        {2, 2560, 1440, 2},   {2, 1600, 900, 2},   {1, 1600, 900, 1},   {3, 2560, 1440, 3},
        {0, 1600, 900, 1},    {-1, 2560, 1440, 1}, {15, 0, 0, 1},       {15, 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.processors << " processors, " << c.width << "x" << c.height);
        EXPECT_EQ(encoderThreads(c.processors, c.width, c.height), c.threads);
    }
}

// The count is that of the affinity mask, not of the machine.
TEST(EncoderThreads, UsableProcessorsAreThoseOfTheAffinityMask) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(usableProcessors(), CPU_COUNT(&allowed));
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    // On a thread of its own, so the test's main thread keeps its mask.
    int pinned = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0) pinned = usableProcessors();
    }).join();
    EXPECT_EQ(pinned, 1);
}

}  // namespace
}  // namespace tidewell::common
