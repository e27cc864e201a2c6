// Voice conversion throughput, and what the playback path adds on PulseAudio's null sink: the
// cost of one SoundPlayer::play and the stream latency the server reports while chunks flow.
// The playback benchmark needs the private PulseAudio of `make bench` (TIDEWELL_TEST_PULSE).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "linux/common/audio/pulse_audio.h"
#include "linux/common/audio/pulse_connection.h"
#include "linux/common/audio/pulse_devices.h"
#include "linux/common/audio/pulse_output.h"
#include "fakes/fake_loop.h"
#include "core/sound/signal.h"
#include "core/sound/sound_player.h"
#include "core/sound/voice_converter.h"
#include "core/sound/voice_format.h"

namespace tidewell {
namespace {

// Args: source rate, channels. Buffers of 1,024 frames, as the microphone tap delivers them.
void ConvertMicrophoneBuffers(benchmark::State& state) {
    const CaptureFormat format{static_cast<double>(state.range(0)),
                               static_cast<std::uint32_t>(state.range(1))};
    auto converter = VoiceConverter::create(format);
    constexpr std::size_t frames = 1'024;
    const auto mono = testing::sine(440, format.sampleRate, frames * 64, 0.5);
    std::vector<float> interleaved;
    for (float sample : mono) interleaved.insert(interleaved.end(), format.channels, sample);
    std::size_t at = 0;
    for (auto _ : state) {
        auto chunk = converter->convert(interleaved.data() + at * format.channels, frames);
        benchmark::DoNotOptimize(chunk);
        at = (at + frames) % mono.size();
    }
    const double framesDone = static_cast<double>(state.iterations() * frames);
    state.counters["frames/s"] = benchmark::Counter(framesDone, benchmark::Counter::kIsRate);
    // Seconds of sound converted per second of work.
    state.counters["realtime_x"] =
        benchmark::Counter(framesDone / format.sampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(ConvertMicrophoneBuffers)->Args({48'000, 1})->Args({48'000, 2})->Args({44'100, 2})->Args({16'000, 1});

// 20 ms chunks paced in real time on a private null sink, four in flight.
void PlayOnNullSink(benchmark::State& state) {
    if (!std::getenv("TIDEWELL_TEST_PULSE")) {
        state.SkipWithError("needs the private PulseAudio (run through make bench)");
        return;
    }
    auto connection = common::PulseConnection::open("Tidewell bench");
    if (!connection) {
        state.SkipWithError("PulseAudio does not answer");
        return;
    }
    common::PulseDevices devices(connection);
    AudioDeviceId sink = 0;
    for (auto& found : devices.sinks()) {
        if (found.name == "B") sink = found.id;
    }
    auto output = std::make_unique<common::PulseOutput>(connection, "Tidewell bench");
    auto* stream = output.get();
    testing::FakeLoop loop;
    auto player = SoundPlayer::create(loop, std::move(output));
    constexpr std::size_t frames = 480;
    const Bytes chunk = voice::chunk(testing::sine(440, voice::sampleRate, frames, 0.5));
    const auto period = std::chrono::microseconds(20'000);

    // Let the null sink settle on the low latency the stream asks for.
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < 150; ++i) {
        loop.drain();
        if (player->queued() < 4) player->play(chunk, sink);
        next += period;
        std::this_thread::sleep_until(next);
    }
    double latency = 0, playSeconds = 0;
    std::int64_t samples = 0, dropped = 0;
    for (auto _ : state) {
        loop.drain();
        const auto before = std::chrono::steady_clock::now();
        const std::int64_t queued = player->queued();
        player->play(chunk, sink);
        playSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        if (player->queued() == queued) ++dropped;
        if (auto reported = stream->latencySeconds()) {
            latency += *reported;
            ++samples;
        }
        next += period;
        std::this_thread::sleep_until(next);
    }
    if (samples > 0) state.counters["stream_latency_ms"] = latency / static_cast<double>(samples) * 1e3;
    state.counters["play_us"] = playSeconds / static_cast<double>(state.iterations()) * 1e6;
    state.counters["dropped"] = static_cast<double>(dropped);
}
BENCHMARK(PlayOnNullSink)->Iterations(250)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tidewell

BENCHMARK_MAIN();
