// The real serial queue: order, one thread, repeating jobs and what cancel promises.
#include "core/capture/worker_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <thread>
#include <vector>

#include <pthread.h>

namespace tidewell {
namespace {

TEST(WorkerQueue, RunsPostedWorkInOrderOnOneNamedThread) {
    WorkerQueue queue("tidewell.capture");
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    char name[16] = {};
    for (int i = 0; i < 100; ++i) {  // more than the ring's first size
        queue.post([&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    }
    queue.post([&] { pthread_getname_np(pthread_self(), name, sizeof name); });
    queue.settle();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    for (auto id : threads) EXPECT_EQ(id, threads.front());
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    EXPECT_STREQ(name, "tidewell.captur");  // the kernel keeps 15 bytes
}

TEST(WorkerQueue, RepeatingJobStopsForGoodOnceCancelReturns) {
    WorkerQueue queue("test");
    std::atomic<int> runs{0};
    std::atomic<bool> inside{false};
    std::atomic<bool> overlapped{false};
    auto timer = queue.every(0.001, [&] {
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++runs;
        inside = false;
    });
    while (runs < 3) std::this_thread::yield();
    timer->cancel();
    if (inside) overlapped = true;  // cancel must wait for a run in progress
    const int after = runs;
    queue.post([] {});
    queue.settle();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(runs, after);
}

TEST(WorkerQueue, DestructionDropsWorkNotYetRun) {
    std::atomic<int> ran{0};
    {
        WorkerQueue queue("test");
        queue.post([&] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); ++ran; });
        for (int i = 0; i < 10; ++i) queue.post([&] { ++ran; });
    }
    EXPECT_LE(ran, 1);  // at most the item in progress finished; the ten behind it were dropped
}

}  // namespace
}  // namespace tidewell

#include "core/capture/encode_worker.h"

namespace tidewell {
namespace {

TEST(ThreadEncodeWorker, RunsPicturesInOrderOnItsOwnThreadAndLetsThemGo) {
    std::mutex m;
    std::condition_variable cv;
    std::vector<double> times;
    std::thread::id worker;
    auto picture = std::make_shared<Picture>(PixelLayout::i420, 2, 2);
    {
        ThreadEncodeWorker encoder([&](const std::shared_ptr<const Picture>&, Loop::Seconds time) {
            std::lock_guard lock(m);
            times.push_back(time);
            worker = std::this_thread::get_id();
            cv.notify_all();
        });
        for (int i = 0; i < 20; ++i) encoder.submit(picture, i);  // more than the ring's first size
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return times.size() == 20; }));
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(times[std::size_t(i)], i);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(picture.use_count(), 1);  // the worker kept no picture
}

}  // namespace
}  // namespace tidewell
