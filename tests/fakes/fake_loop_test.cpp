/*
 * Checks the virtual clock of FakeLoop: the order of posted work and timers, cancelling, and
 * repeats that end with their handle.
 */
#include "fakes/fake_loop.h"

#include <gtest/gtest.h>

#include <string>

namespace tidewell::testing {
namespace {

TEST(FakeLoop, RunsTimersInDueOrderAndHonoursCancel) {
    FakeLoop loop;
    std::string order;
    auto late = loop.after(2.0, [&] { order += "late "; });
    auto early = loop.after(1.0, [&] { order += "early "; });
    auto cancelled = loop.after(1.5, [&] { order += "cancelled "; });
    cancelled->cancel();
    loop.post([&] { order += "posted "; });
    loop.advance(1.9);
    EXPECT_EQ(order, "posted early ");
    // The clock goes from 1.9 to 2.0, and a timer due exactly at the target still runs.
    loop.advance(0.1);
    EXPECT_EQ(order, "posted early late ");
    EXPECT_DOUBLE_EQ(loop.uptime(), 2.0);
}

TEST(FakeLoop, RepeatsUntilTheHandleGoes) {
    FakeLoop loop;
    int ticks = 0;
    auto every = loop.every(1.0, [&] { ++ticks; });
    // Ticks at 1, 2 and 3; the next is due at 4.
    loop.advance(3.5);
    EXPECT_EQ(ticks, 3);
    every.reset();
    loop.advance(5);
    EXPECT_EQ(ticks, 3);
}

}  // namespace
}  // namespace tidewell::testing
