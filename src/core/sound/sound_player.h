#pragma once
// Plays voice-format chunks on one chosen output device. Starts lazily with the first playable
// chunk that names a device, and starts over when a chunk names another device. At most 10
// chunks are scheduled at a time, so the delay never grows past 10 chunks; anything unplayable
// is dropped without a word.
#include <cstdint>
#include <memory>

#include "core/platform/audio_output.h"
#include "core/platform/loop.h"
#include "core/protocol/bytes.h"
#include "core/protocol/uuid.h"
#include "core/sharing/parts.h"

namespace tidewell {

class SoundPlayer : public SoundOutput, public std::enable_shared_from_this<SoundPlayer> {
public:
    static constexpr std::size_t minChunk = 4;
    static constexpr std::size_t maxChunk = 65'536;
    static constexpr std::int64_t maxQueued = 10;

    // The output is not started until the first playable chunk. loop must outlive the player.
    static std::shared_ptr<SoundPlayer> create(Loop& loop, std::unique_ptr<AudioOutput> output);

    // Main thread. data one voice chunk; device the output to play on (0: none).
    void play(const Bytes& data, AudioDeviceId device) override;
    // Main thread. Starts a new run: a new generation, nothing queued, output stopped.
    void reset() override;

    std::int64_t queued() const { return queued_; }
    const Uuid& generation() const { return generation_; }

    SoundPlayer(Loop& loop, std::unique_ptr<AudioOutput> output);  // use create()

private:
    Loop& loop_;
    std::unique_ptr<AudioOutput> output_;
    std::int64_t queued_ = 0;
    Uuid generation_ = Uuid::random();
};

}  // namespace tidewell
