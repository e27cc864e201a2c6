// Ordered steps where some wait: later steps hold back until an earlier one says it is done.
#include <gtest/gtest.h>

#include <string>

#include "linux/gnome/step_queue.h"

namespace tidewell::gnome {
namespace {

TEST(StepQueue, AWaitingStepHoldsBackTheRestInOrder) {
    StepQueue queue;
    std::string ran;
    StepQueue::Next resume;
    queue.push([&](StepQueue::Next next) { ran += "a"; next(); });
    queue.push([&](StepQueue::Next next) { ran += "b"; resume = next; });
    queue.push([&](StepQueue::Next next) { ran += "c"; next(); });
    queue.push([&](StepQueue::Next next) { ran += "d"; next(); });
    EXPECT_EQ(ran, "ab");
    EXPECT_TRUE(queue.busy());
    resume();
    EXPECT_EQ(ran, "abcd");
    EXPECT_FALSE(queue.busy());
    resume();  // a second call of the same `next` runs nothing more
    queue.push([&](StepQueue::Next next) { ran += "e"; next(); });
    EXPECT_EQ(ran, "abcde");
}

TEST(StepQueue, ManyImmediateStepsDoNotGrowTheStack) {
    StepQueue queue;
    int count = 0;
    StepQueue::Next resume;
    queue.push([&](StepQueue::Next next) { resume = next; });
    for (int i = 0; i < 200000; ++i) queue.push([&](StepQueue::Next next) { ++count; next(); });
    resume();
    EXPECT_EQ(count, 200000);
}

TEST(StepQueue, NextAfterTheQueueIsGoneDoesNothing) {
    StepQueue::Next resume;
    bool later = false;
    {
        StepQueue queue;
        queue.push([&](StepQueue::Next next) { resume = next; });
        queue.push([&](StepQueue::Next next) { later = true; next(); });
    }
    resume();
    EXPECT_FALSE(later);
}

}  // namespace
}  // namespace tidewell::gnome
