// System audio from the default sink's monitor on the private PulseAudio: a tone played into
// the default sink comes back as mono float32 chunks of at most 64 KiB.
#include "linux/common/audio/pulse_system_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "fakes/fake_task_queue.h"
#include "linux/common/audio/tone_file.h"

namespace tidewell::common {
namespace {

class SystemAudioCapture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("TIDEWELL_TEST_PULSE")) GTEST_SKIP() << "no test PulseAudio (TIDEWELL_TEST_PULSE unset)";
    }

    SystemAudioHandlers handlers() {
        return {[this](std::span<const std::uint8_t> bytes) {
                    sizes.push_back(bytes.size());
                    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
                        float s;
                        std::memcpy(&s, bytes.data() + i, 4);
                        peak = std::max(peak, std::fabs(s));
                    }
                },
                [this](const std::string& text) { failures.push_back(text); }};
    }

    // Bounded only for a broken setup: stops as soon as the tone was heard.
    void listen() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (peak < 0.4f && std::chrono::steady_clock::now() < deadline) {
            queue.runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    PulseSystemAudioSource source;
    testing::FakeTaskQueue queue;
    std::vector<std::size_t> sizes;
    float peak = 0;
    std::vector<std::string> failures;
};

TEST_F(SystemAudioCapture, ToneOnTheDefaultSinkArrivesAsFloatChunks) {
    testing::ToneFile tone(3);
    auto audio = source.open(queue, handlers());
    ASSERT_TRUE(tone.play());
    listen();
    EXPECT_TRUE(failures.empty());
    ASSERT_FALSE(sizes.empty());
    for (std::size_t size : sizes) {
        EXPECT_GT(size, 0u);
        EXPECT_LE(size, maxAudioChunk);
        EXPECT_EQ(size % 4, 0u);
    }
    // The sink may resample; the tone's level survives that within a few per cent.
    EXPECT_GT(peak, 0.4f);
    EXPECT_LT(peak, 0.6f);
}

// The test server starts with A as the default output; B is the other null sink.
TEST_F(SystemAudioCapture, FollowsTheDefaultOutputWhileItRuns) {
    testing::ToneFile tone(8);
    auto audio = source.open(queue, handlers());
    struct Restore {
        ~Restore() {
            const int ignored = std::system("pactl set-default-sink A");
            (void)ignored;
        }
    } restore;
    ASSERT_EQ(std::system("pactl set-default-sink B"), 0);
    ASSERT_TRUE(tone.play("B"));
    listen();
    EXPECT_TRUE(failures.empty());
    EXPECT_GT(peak, 0.4f) << "the tone on the new default output was not heard";
}

// Chunks read before stop() may still wait on the queue: none of them reaches the handler.
TEST_F(SystemAudioCapture, NothingArrivesOnceStopped) {
    testing::ToneFile tone(3);
    auto audio = source.open(queue, handlers());
    ASSERT_TRUE(tone.play());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (queue.pending() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(queue.pending(), 0u) << "no chunk was read";
    audio->stop();
    audio->stop();  // idempotent
    queue.runPending();
    EXPECT_TRUE(sizes.empty());
    EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace tidewell::common
