/*
 * Plays sound chunks on a requested device, silently dropping those that are malformed, too many
 * or meant for another device than the running one. The count of queued chunks limits the backlog,
 * and a generation value ties each completion to the run that scheduled it.
 */
#include "core/sound/sound_player.h"

#include <algorithm>
#include <cmath>

#include "core/sound/voice_format.h"

namespace tidewell {

std::shared_ptr<SoundPlayer> SoundPlayer::create(Loop& loop, std::unique_ptr<AudioOutput> output) {
    return std::make_shared<SoundPlayer>(loop, std::move(output));
}

SoundPlayer::SoundPlayer(Loop& loop, std::unique_ptr<AudioOutput> output)
    : loop_(loop), output_(std::move(output)) {}

void SoundPlayer::play(const Bytes& data, AudioDeviceId device) {
    const std::size_t n = data.size();
    if (n % voice::bytesPerSample != 0 || n < minChunk || n > maxChunk) return;
    if (queued_ > maxQueued - 1) return;

    std::vector<float> samples = voice::samples(data);
    // Clamping would let a NaN through, so one non-finite sample rejects the whole chunk.
    if (!std::all_of(samples.begin(), samples.end(), [](float s) { return std::isfinite(s); })) return;
    for (float& s : samples) s = std::clamp(s, -1.0f, 1.0f);

    if (!output_->running()) {
        if (device == 0) return;
        if (!output_->start(device)) return;
    }

    if (output_->currentDevice() != device) {
        // Running elsewhere (or lost): start over, the next chunk starts on the asked device.
        reset();
        return;
    }

    ++queued_;
    std::weak_ptr<SoundPlayer> weak = weak_from_this();
    Loop* loop = &loop_;
    output_->schedule(std::move(samples), [weak, loop, run = generation_] {
        loop->post([weak, run] {
            auto self = weak.lock();
            if (self && self->generation_ == run) --self->queued_;
        });
    });
}

void SoundPlayer::reset() {
    // Completions still on their way carry the old generation and are ignored; otherwise they
    // would lower a count already back at zero.
    generation_ = Uuid::random();
    queued_ = 0;
    output_->stop();
}

}  // namespace tidewell
