/*
 * Drives a SoundPlayer against a fake audio output and a fake loop, and checks which chunks reach
 * the output, when the output starts or stops, and how queued() counts. The fixture gives the
 * output to the player and keeps a plain pointer to it, so a test can read what was played and
 * started. A buffer ends in two steps: the output reports it finished, then draining the loop lets
 * the player see it, and queued() falls only after the second. A reset starts a new generation,
 * and reports from buffers of an earlier one no longer count.
 */
#include "core/sound/sound_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fakes/fake_audio_output.h"
#include "fakes/fake_loop.h"
#include "core/sound/voice_format.h"

namespace tidewell::testing {
namespace {

// Both ids are nonzero because the tests use 0 for no device, and they differ so that a change of
// device can be seen.
constexpr AudioDeviceId deviceA = 41;
constexpr AudioDeviceId deviceB = 42;

// The default 0.25 lies inside -1 to 1, so clamping leaves it alone. A sample takes four bytes in
// the chunk.
Bytes chunkOf(std::size_t samples, float value = 0.25f) {
    return voice::chunk(std::vector<float>(samples, value));
}

class SoundPlayerTest : public ::testing::Test {
protected:
    // The plain pointer is taken before the move, since the unique_ptr is empty afterwards.
    SoundPlayerTest() {
        auto fake = std::make_unique<FakeAudioOutput>();
        output = fake.get();
        player = SoundPlayer::create(loop, std::move(fake));
    }

    // Finishes count buffers on the "audio thread" and lets the main thread see it.
    void finish(std::size_t count = 1) {
        output->finish(count);
        loop.drain();
    }

    // Declared before player and so destroyed after it, because the player is created with this
    // loop.
    FakeLoop loop;
    // Not owned here: ownership went to SoundPlayer::create, so this is for use only while the
    // player lives.
    FakeAudioOutput* output = nullptr;
    std::shared_ptr<SoundPlayer> player;
};

TEST_F(SoundPlayerTest, PlaysOnlyWholeSampleChunksOfOneTo16384Samples) {
    struct Case {
        std::size_t bytes;
        bool played;
    };
    // 3 and 6 bytes are not whole four-byte samples. 65,536 bytes are 16,384 samples, the largest
    // chunk played, and 65,540 bytes are one sample more.
    for (const Case& c : std::vector<Case>{
             {0, false}, {3, false}, {6, false}, {65'540, false}, {4, true}, {65'536, true}}) {
        SCOPED_TRACE(c.bytes);
        const std::size_t before = output->played.size();
        player->play(Bytes(c.bytes, 0), deviceA);
        ASSERT_EQ(output->played.size(), before + (c.played ? 1 : 0));
        if (c.played) {
            EXPECT_EQ(output->played.back().size(), c.bytes / 4);
        }
        finish();
    }
    // One start serves both played chunks, though the queue ran empty between them.
    EXPECT_EQ(output->starts, std::vector<AudioDeviceId>{deviceA});
}

TEST_F(SoundPlayerTest, KeepsAtMostTenChunksScheduled) {
    for (int i = 0; i < 10; ++i) player->play(chunkOf(240), deviceA);
    EXPECT_EQ(player->queued(), 10);
    player->play(chunkOf(240), deviceA);
    EXPECT_EQ(output->played.size(), 10u);

    // A completion still on its way to the main thread does not free a place yet.
    output->finish();
    player->play(chunkOf(240), deviceA);
    EXPECT_EQ(output->played.size(), 10u);

    loop.drain();
    // Nine, not more: the two refused chunks were dropped for good and do not move up when a place
    // comes free.
    EXPECT_EQ(player->queued(), 9);
    player->play(chunkOf(240), deviceA);
    EXPECT_EQ(output->played.size(), 11u);
    EXPECT_EQ(player->queued(), 10);
}

TEST_F(SoundPlayerTest, DropsChunksWithNonFiniteSamplesAndClampsTheRest) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<float> in;
        std::vector<float> out;  // empty: dropped
    };
    // One bad sample drops its whole chunk, while finite samples out of range are cut to -1 or 1
    // and the chunk is kept.
    for (const Case& c : std::vector<Case>{
             {{0.5f, nan, 0.5f}, {}},
             {{inf}, {}},
             {{0.0f, -inf}, {}},
             {{1.5f, -3.0f, 0.25f, -1.0f, 1.0f}, {1.0f, -1.0f, 0.25f, -1.0f, 1.0f}},
         }) {
        const std::size_t before = output->played.size();
        player->play(voice::chunk(c.in), deviceA);
        if (c.out.empty()) {
            EXPECT_EQ(output->played.size(), before);
        } else {
            ASSERT_EQ(output->played.size(), before + 1);
            EXPECT_EQ(output->played.back(), c.out);
        }
    }
    // Nothing is finished in this test, so the count is that of the single accepted chunk.
    EXPECT_EQ(player->queued(), 1);
}

TEST_F(SoundPlayerTest, FirstChunkForNoDeviceIsDroppedAndNothingStarts) {
    player->play(chunkOf(10), 0);
    EXPECT_TRUE(output->starts.empty());
    EXPECT_FALSE(output->running());
    EXPECT_EQ(player->queued(), 0);

    player->play(chunkOf(10), deviceA);
    EXPECT_EQ(output->starts, std::vector<AudioDeviceId>{deviceA});
    EXPECT_EQ(player->queued(), 1);
}

TEST_F(SoundPlayerTest, ADeviceThatCannotStartDropsTheChunk) {
    output->failStart = true;
    player->play(chunkOf(10), deviceA);
    EXPECT_TRUE(output->played.empty());
    EXPECT_EQ(player->queued(), 0);

    // The failed start leaves no lasting mark: the next chunk tries the device again.
    output->failStart = false;
    player->play(chunkOf(10), deviceA);
    EXPECT_EQ(output->played.size(), 1u);
}

TEST_F(SoundPlayerTest, AnotherDeviceResetsAndTheNextChunkStartsThere) {
    player->play(chunkOf(10), deviceA);
    player->play(chunkOf(10), deviceA);
    const Uuid firstRun = player->generation();

    // This chunk only triggers the reset and is itself lost; the one after it starts the new
    // device.
    player->play(chunkOf(10), deviceB);
    EXPECT_EQ(output->played.size(), 2u);  // the chunk for B is dropped
    EXPECT_EQ(player->queued(), 0);
    EXPECT_NE(player->generation(), firstRun);
    EXPECT_EQ(output->stops, 1u);
    EXPECT_FALSE(output->running());

    player->play(chunkOf(10), deviceB);
    EXPECT_EQ(output->starts, (std::vector<AudioDeviceId>{deviceA, deviceB}));
    EXPECT_EQ(output->played.size(), 3u);
    EXPECT_EQ(player->queued(), 1);
}

TEST_F(SoundPlayerTest, AStreamMovedOrLostBehindItsBackStartsOver) {
    // Each pass leaves the output stopped, so the first play of the second pass has to start a new
    // run.
    for (bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable);
        player->play(chunkOf(10), deviceA);
        ASSERT_TRUE(output->running());
        if (unreadable) {
            output->unreadable = true;
        } else {
            output->moveTo(deviceB);
        }
        const std::size_t before = output->played.size();
        player->play(chunkOf(10), deviceA);
        EXPECT_EQ(output->played.size(), before);
        EXPECT_FALSE(output->running());
        EXPECT_EQ(player->queued(), 0);
        output->unreadable = false;
    }
}

TEST_F(SoundPlayerTest, CompletionsOfAnOlderRunLeaveQueuedAlone) {
    for (int i = 0; i < 3; ++i) player->play(chunkOf(10), deviceA);
    player->reset();
    EXPECT_EQ(player->queued(), 0);
    player->play(chunkOf(10), deviceA);
    EXPECT_EQ(player->queued(), 1);

    // Had these three been counted against the new run, its single queued buffer would have
    // vanished from the count.
    finish(3);  // the three buffers of the first run
    EXPECT_EQ(player->queued(), 1);
    finish(1);
    EXPECT_EQ(player->queued(), 0);
}

}  // namespace
}  // namespace tidewell::testing
