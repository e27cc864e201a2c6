// System audio from the default sink's monitor on the private PulseAudio: a tone played into
// the default sink comes back as mono float32 chunks of at most 64 KiB.
#include "capture/system_audio.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "fakes/fake_task_queue.h"
#include "platform/screen_stream.h"

namespace tidewell {
namespace {

TEST(SystemAudio, ToneOnTheDefaultSinkArrivesAsFloatChunks) {
    if (!std::getenv("TIDEWELL_TEST_PULSE")) GTEST_SKIP() << "no test PulseAudio (TIDEWELL_TEST_PULSE unset)";
    // Three seconds of a 440 Hz tone at amplitude 0.5, 24 kHz mono float32.
    char path[] = "/tmp/tidewell-tone-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 24'000 * 3; ++i) {
            const float sample = 0.5f * float(std::sin(2 * M_PI * 440 * i / 24'000.0));
            out.write(reinterpret_cast<const char*>(&sample), sizeof sample);
        }
    }
    testing::FakeTaskQueue queue;
    std::vector<std::size_t> sizes;
    float peak = 0;
    std::vector<std::string> failures;
    SystemAudio audio(queue, {[&](std::span<const std::uint8_t> bytes) {
                                  sizes.push_back(bytes.size());
                                  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
                                      float s;
                                      std::memcpy(&s, bytes.data() + i, 4);
                                      peak = std::max(peak, std::fabs(s));
                                  }
                              },
                              [&](const std::string& text) { failures.push_back(text); }});
    const std::string play = "timeout 5 pacat --playback --raw --format=float32le --rate=24000 --channels=1 " + std::string(path) + " >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(play.c_str()), 0);
    // Bounded only for a broken setup: stops as soon as the tone was heard.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (peak < 0.4f && std::chrono::steady_clock::now() < deadline) {
        queue.runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    unlink(path);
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

}  // namespace
}  // namespace tidewell
