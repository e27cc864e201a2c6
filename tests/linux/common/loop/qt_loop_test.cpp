// The Qt loop: posting from other threads, one-shot and repeating timers, cancellation (also
// from inside the timer's own action), and the two clocks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <atomic>
#include <thread>
#include <vector>

#include "linux/common/loop/qt_loop.h"
#include "support/qt_events.h"

namespace tidewell::testing {
namespace {

class QtLoopTest : public ::testing::Test {
protected:
    void SetUp() override { application(); }
    // Declared before the loop that is given its address, so it is destroyed after the loop.
    QObject context;
    common::QtLoop loop{&context};
};

TEST_F(QtLoopTest, PostedWorkRunsOnTheMainThreadInOrderFromAnyThread) {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) loop.post([&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    });
    // The worker has finished before this thread turns its event loop, so all 100 actions were
    // posted from outside and wait in the queue. The vectors need no lock as long as the actions
    // run here, which the thread ids confirm.
    worker.join();
    ASSERT_TRUE(spinUntil([&] { return order.size() == 100; }));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(QtLoopTest, AfterRunsOnceAndACancelledTimerNever) {
    int fired = 0, cancelled = 0, dropped = 0;
    auto timer = loop.after(0.01, [&] { ++fired; });
    auto stopped = loop.after(0.01, [&] { ++cancelled; });
    stopped->cancel();
    loop.after(0.01, [&] { ++dropped; });  // the handle is dropped at once: cancelled
    auto marker = loop.after(0.1, [] {});
    ASSERT_TRUE(spinUntil([&] { return fired == 1; }));
    // Waiting 150 ms, far beyond the 10 ms delays, gives a second firing or a cancelled timer time
    // to show itself.
    spinFor(150);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(dropped, 0);
}

TEST_F(QtLoopTest, EveryRepeatsUntilCancelledFromItsOwnAction) {
    int ticks = 0;
    std::unique_ptr<Timer> timer;
    timer = loop.every(0.005, [&] {
        // The action reaches its own handle through the captured reference, so the variable is
        // declared before the timer is made. Nothing captured is used after the reset.
        if (++ticks == 3) timer.reset();  // destroying the handle inside the action
    });
    ASSERT_TRUE(spinUntil([&] { return ticks == 3; }));
    // At 5 ms a tick, 60 ms leaves room for about twelve more ticks if the timer were still
    // running.
    spinFor(60);
    EXPECT_EQ(ticks, 3);
}

TEST_F(QtLoopTest, ClocksAreWallTimeAndMonotonicUptime) {
    const double wall = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    // The reference is cut to whole seconds and may lag by almost one, hence the tolerance.
    EXPECT_NEAR(loop.now(), wall, 2.0);
    const double before = loop.uptime();
    EXPECT_GE(loop.uptime(), before);
}

}  // namespace
}  // namespace tidewell::testing
