/*
 * Plays and records real audio on the private PulseAudio server and checks what arrives. The
 * playback tests create null sinks, wait until the device list shows them, push a 440 Hz tone
 * through a SoundPlayer and examine what a Recorder took from each sink's monitor. Other tests
 * cover the device list, the intercom's refusal of a null output, a capture whose source vanishes,
 * and the microphone path. Server results arrive asynchronously, so the tests poll with
 * eventually(), draining the FakeLoop inside the poll where the awaited state changes through it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <cmath>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "linux/common/audio/pulse_devices.h"
#include "fakes/fake_audio_devices.h"
#include "fakes/fake_accessibility.h"
#include "fakes/fake_applications.h"
#include "fakes/fake_displays.h"
#include "fakes/fake_power_sources.h"
#include "fakes/fake_loop.h"
#include "fakes/fake_owner_authentication.h"
#include "core/sharing/desktop_status.h"
#include "core/intercom/intercom.h"
#include "linux/common/audio/pulse_fixture.h"
#include "core/sound/signal.h"
#include "core/sound/tone_check.h"
#include "core/sound/sound_player.h"

namespace tidewell::testing {
namespace {

constexpr std::size_t chunkFrames = 480;  // 20 ms
constexpr double amplitude = 0.5;

// Plays seconds of a 440 Hz tone in 20 ms chunks, as fast as the ten-chunk queue lets it.
void playTone(FakeLoop& loop, SoundPlayer& player, AudioDeviceId device, double seconds,
              std::size_t& frame) {
    // At 24 kHz, 0.5 seconds gives 12,000 / 480 = 25 chunks; a fraction of a chunk is cut off.
    const auto chunks = static_cast<std::size_t>(seconds * voice::sampleRate / chunkFrames);
    for (std::size_t sent = 0; sent < chunks;) {
        // Completions come in through the loop, so without this drain queued() would stay at the
        // limit and the wait below would not end.
        loop.drain();
        if (player.queued() >= SoundPlayer::maxQueued) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        // The tone starts at phase position frame, and the caller keeps that counter, so
        // consecutive chunks, and consecutive calls, join without a jump in the wave.
        player.play(voice::chunk(sine(440, voice::sampleRate, chunkFrames, amplitude, frame)), device);
        frame += chunkFrames;
        ++sent;
    }
}

TEST_F(PulseTest, AToneSequencePlayedOnASinkIsWhatItsMonitorRecords) {
    const std::string sink = nullSink("play");
    const AudioDeviceId device = deviceOf(sink);
    // Identifier 0 means that the sink did not turn up before the polling limit.
    ASSERT_NE(device, 0u);
    // Recording starts before the first chunk is played, so the beginning of the tone is not
    // missed.
    Recorder monitor(connection, sink + ".monitor");
    ASSERT_TRUE(monitor.started());

    FakeLoop loop;
    auto player = SoundPlayer::create(loop, audio->output());
    std::size_t frame = 0;
    playTone(loop, *player, device, 1.0, frame);
    // Every chunk is consumed, and its completion reaches the main thread.
    ASSERT_TRUE(eventually([&] {
        loop.drain();
        return player->queued() == 0;
    }));
    // One second is 24,000 samples; 18,000 is three quarters of it, which leaves room for what is
    // lost at the edges. An empty player queue does not mean that the monitor has delivered
    // everything, hence a second wait.
    ASSERT_TRUE(eventually([&] { return toneSection(monitor.samples()).size() > 18'000; }));
    expectTone(monitor.samples(), 0.5, amplitude);
}

TEST_F(PulseTest, ThePlayerFollowsASwitchToAnotherSink) {
    const std::string sinkA = nullSink("a");
    const std::string sinkB = nullSink("b");
    const AudioDeviceId a = deviceOf(sinkA), b = deviceOf(sinkB);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);

    FakeLoop loop;
    auto player = SoundPlayer::create(loop, audio->output());
    std::size_t frame = 0;
    {
        // This recorder lives only in this block. The one made for A after the switch starts with
        // an empty buffer, so the tone recorded here cannot be mistaken for sound after the
        // switch.
        Recorder monitorA(connection, sinkA + ".monitor");
        playTone(loop, *player, a, 0.5, frame);
        // Half of the 12,000 samples that 0.5 seconds yields.
        ASSERT_TRUE(eventually([&] { return toneSection(monitorA.samples()).size() > 6'000; }));
        expectTone(monitorA.samples(), 0.2, amplitude);
    }

    // The first chunk for B (with room in the queue) resets the player and is dropped; the next
    // one starts on B.
    ASSERT_TRUE(eventually([&] {
        loop.drain();
        return player->queued() < SoundPlayer::maxQueued;
    }));
    // Taken after the wait for room: the comparison below must see the change made by the single
    // play() call, not one from before it.
    const Uuid runOnA = player->generation();
    // This chunk starts at phase 0 and leaves frame alone: it is dropped, so it is not part of the
    // continuous tone that playTone resumes on B.
    player->play(voice::chunk(sine(440, voice::sampleRate, chunkFrames, amplitude)), b);
    EXPECT_NE(player->generation(), runOnA);
    EXPECT_EQ(player->queued(), 0);

    Recorder monitorA(connection, sinkA + ".monitor");
    Recorder monitorB(connection, sinkB + ".monitor");
    playTone(loop, *player, b, 1.0, frame);
    ASSERT_TRUE(eventually([&] { return toneSection(monitorB.samples()).size() > 18'000; }));
    expectTone(monitorB.samples(), 0.5, amplitude);
    // A, recorded over the same time, stays silent.
    ASSERT_TRUE(eventually([&] { return monitorA.size() >= 18'000; })) << monitorA.size();
    // Silence counts only because the wait above proved that A's recorder really delivered 18,000
    // samples; a recorder that never ran would pass this check too.
    EXPECT_TRUE(toneSection(monitorA.samples()).empty()) << "A still sounds after the switch";
}

// The sink index of `name` as the server's own tool lists it; none when it is not listed.
std::optional<std::uint32_t> listedIndex(const std::string& name) {
    // The deleter closes the pipe on the early return as well, and unique_ptr does not call it for
    // a null pointer. If pactl cannot run, its output is empty and the result is none.
    std::unique_ptr<FILE, int (*)(FILE*)> pactl(::popen("pactl list short sinks 2>/dev/null", "r"), ::pclose);
    if (!pactl) return std::nullopt;
    char line[1'024];
    while (std::fgets(line, sizeof line, pactl.get())) {
        std::istringstream fields(line);
        std::uint32_t index = 0;
        std::string listed;
        // The first two fields of a short listing line are index and name. The whole name must
        // match: names from nullSink end in a counter, so a prefix test would confuse one ending
        // in _1 with one ending in _10.
        if (fields >> index >> listed && listed == name) return index;
    }
    return std::nullopt;
}

// The microphone's road: the audio panel offers the desktop status's loopbacks, the controller keeps the
// chosen id as micDevice and hands it to SoundPlayer::play. Two loopbacks, so that an id off by
// one lands on the other sink (or on none) and the recording shows it.
TEST_F(PulseTest, ALoopbackChosenFromTheInputListIsTheSinkThePlayerPlaysOn) {
    // The process id keeps the descriptions apart when several test processes share the server.
    const std::string tag = std::to_string(getpid());
    const std::string sinkA = nullSink("loop_a", "Loopback-A-" + tag);
    const std::string sinkB = nullSink("loop_b", "Loopback-B-" + tag);
    // Both sinks must be in the device list before the desktop status is asked for its loopbacks
    // below.
    ASSERT_NE(deviceOf(sinkA), 0u);
    ASSERT_NE(deviceOf(sinkB), 0u);

    FakeDisplays displays;
    FakeAccessibilityPermission permission;
    FakeLoop fakeLoop;
    FakeApplications applications{fakeLoop};
    FakePowerSources powerSources;
    const auto devices = audio->devices();
    DesktopStatus status({displays, permission, applications, powerSources, *devices});
    std::map<std::string, AudioDeviceId> offered;
    for (const auto& [id, name] : status.loopbacks()) offered[name] = id;
    // Checked before the lookup, because operator[] on a missing name would insert it with
    // identifier 0 and hand that on as the chosen device.
    ASSERT_TRUE(offered.contains("Loopback-A-" + tag) && offered.contains("Loopback-B-" + tag));
    const AudioDeviceId chosen = offered["Loopback-B-" + tag];
    const auto index = listedIndex(sinkB);
    ASSERT_TRUE(index.has_value()) << "pactl does not list " << sinkB;
    // Compares two independent routes to the same sink: the identifier offered to the user, and
    // the index printed by pactl, turned into an identifier by deviceIdOf.
    EXPECT_EQ(chosen, common::deviceIdOf(*index));

    Recorder monitorA(connection, sinkA + ".monitor");
    Recorder monitorB(connection, sinkB + ".monitor");
    ASSERT_TRUE(monitorA.started() && monitorB.started());
    FakeLoop loop;
    auto player = SoundPlayer::create(loop, audio->output());
    std::size_t frame = 0;
    playTone(loop, *player, chosen, 1.0, frame);
    ASSERT_TRUE(eventually([&] { return toneSection(monitorB.samples()).size() > 18'000; }))
        << "nothing of the tone reached the chosen loopback";
    expectTone(monitorB.samples(), 0.5, amplitude);
    ASSERT_TRUE(eventually([&] { return monitorA.size() >= 18'000; })) << monitorA.size();
    EXPECT_TRUE(toneSection(monitorA.samples()).empty()) << "the other loopback sounds";
}

TEST_F(PulseTest, ADeviceThatIsNotThereDropsTheChunk) {
    FakeLoop loop;
    auto output = audio->output();
    // Relies on the server having no sink with index 9,999. The failed start must be reported by
    // the return value and must leave the output not running.
    EXPECT_FALSE(output->start(common::deviceIdOf(9'999)));
    EXPECT_FALSE(output->running());
}

TEST_F(PulseTest, TheDeviceListKnowsNullRemapAndDefaultSinks) {
    auto devices = audio->devices();
    const std::string sink = nullSink("list");
    ASSERT_NE(deviceOf(sink), 0u);
    const std::string remap = "tidewell_remap_" + std::to_string(getpid());
    // A remap sink forwards to its master, so it is virtual without being a null sink. That
    // separates the two properties checked below.
    ASSERT_NE(load("module-remap-sink", "sink_name=" + remap + " master=" + sink), PA_INVALID_INDEX);
    ASSERT_NE(deviceOf(remap), 0u);

    // The identifiers awaited above show that both sinks were listed, so this loop is not expected
    // to pass by finding neither.
    for (auto& found : devices->sinks()) {
        if (found.name == sink) {
            EXPECT_TRUE(found.nullSink);
            EXPECT_EQ(found.kind, SinkKind::virtualDevice);
        }
        if (found.name == remap) {
            EXPECT_FALSE(found.nullSink);
            EXPECT_EQ(found.kind, SinkKind::virtualDevice);
        }
    }
    // The test server has only null sinks, so its default output (A, unless a test running
    // alongside picked another) is one of the listed sinks and virtual.
    auto fallback = devices->defaultOutput();
    ASSERT_TRUE(fallback.has_value());
    // Fetched once, so that begin() and end() below belong to the same list.
    const auto listed = devices->sinks();
    EXPECT_NE(std::find(listed.begin(), listed.end(), *fallback), listed.end());
    EXPECT_EQ(fallback->kind, SinkKind::virtualDevice);

    // load() appends, so the last entry is the remap sink. unload() also takes it out of modules,
    // which keeps TearDown from unloading it a second time.
    unload(modules.back());  // the remap sink goes
    EXPECT_TRUE(eventually([&] {
        for (auto& found : devices->sinks()) {
            if (found.name == remap) return false;
        }
        return true;
    }));
}

// Depends on the server's default output being a null sink. Approval alone must not open the
// channel: after the drain there is no channel id, and exactly one notice gives the reason.
TEST_F(PulseTest, ListeningIsRefusedWhileTheDefaultOutputIsANullSink) {
    FakeLoop loop;
    FakeOwnerAuthentication owner(loop);
    auto microphone = audio->microphone(loop);
    auto intercom = Intercom::create({loop, owner, *microphone, *audio->devices(), audio->output()});
    std::vector<std::string> notices;
    intercom->send = [&](const Message& message) {
        if (auto* notice = std::get_if<msg::notice>(&message)) notices.push_back(notice->text);
    };
    intercom->request(Uuid::random());
    intercom->approve(TalkDirection::toMac, "Test device");
    loop.drain();
    EXPECT_FALSE(intercom->channel().id.has_value());
    EXPECT_EQ(notices, std::vector<std::string>{intercom_text::noUsableOutput});
}

TEST_F(PulseTest, ACaptureWhoseSourceGoesAwayReportsAChange) {
    const std::string sink = nullSink("gone");
    ASSERT_NE(deviceOf(sink), 0u);
    common::PulseCapture capture(connection, sink + ".monitor");
    // The null sink is loaded with rate=48000, and its monitor has the same rate.
    EXPECT_EQ(capture.format().sampleRate, 48'000);
    capture.tap(1'024, [](const float*, std::size_t) {});
    // start() returns an error, so false means success here.
    ASSERT_FALSE(capture.start());
    // Atomic because the change callback may run on another thread than the polling test.
    std::atomic<int> changes = 0;
    capture.onConfigurationChange([&] { ++changes; });
    EXPECT_EQ(changes, 0);

    // Unloading the null sink takes its monitor, the captured source, with it.
    unload(modules.back());
    EXPECT_TRUE(eventually([&] { return changes > 0; }));
    capture.stop();
    // Read after stop(), so a further report caused by stopping would be counted and fail the
    // test.
    EXPECT_EQ(changes, 1);  // once, however many signs of it came
}

// The microphone path end to end: the 48 kHz test source through the intercom to voice messages.
// One test, because it changes the default source of the server.
class PulseMicrophoneTest : public PulseTest {
protected:
    void SetUp() override {
        PulseTest::SetUp();
        // GTEST_SKIP and a failed ASSERT in the base SetUp return from that function only, so this
        // one has to look for itself before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        const char* fifo = std::getenv("TIDEWELL_TEST_PULSE_MIC_FIFO");
        if (!fifo) GTEST_SKIP() << "no test microphone (TIDEWELL_TEST_PULSE_MIC_FIFO unset)";
        // Opening a FIFO for writing normally blocks until someone reads it. With O_NONBLOCK the
        // call fails at once when there is no reader, so a missing microphone source fails the
        // test and does not hang it.
        feed = ::open(fifo, O_WRONLY | O_NONBLOCK);
        ASSERT_GE(feed, 0) << "cannot open the test microphone's FIFO";
        ::fcntl(feed, F_SETFL, 0);  // blocking writes from here on
    }
    void TearDown() override {
        // The thread writes to feed, so it is joined before the descriptor is closed. Destroying a
        // joinable std::thread would end the process.
        if (feeder.joinable()) feeder.join();
        if (feed >= 0) ::close(feed);
        PulseTest::TearDown();
    }

    // Writes seconds of a 48 kHz 440 Hz tone into the test source, on its own thread.
    void speak(double seconds) {
        // Writing blocks whenever the pipe is full, while the test thread has to keep draining the
        // loop. Call this once per test: assigning to a thread that is still joinable terminates
        // the program.
        feeder = std::thread([this, seconds] {
            feedMicrophone(feed, sine(440, 48'000, static_cast<std::size_t>(seconds * 48'000), amplitude));
        });
    }

    // Stays -1 when SetUp skips or fails early; TearDown still runs then and closes nothing.
    int feed = -1;
    std::thread feeder;
};

TEST_F(PulseMicrophoneTest, TheMicrophoneBecomesVoiceChunksAt24kHzUntilTheDefaultSourceChanges) {
    FakeLoop loop;
    auto microphone = audio->microphone(loop);
    {
        // The inner block releases this capture before the intercom is created.
        auto capture = microphone->capture();
        EXPECT_EQ(capture->format(), (CaptureFormat{48'000, 1}));
    }
    FakeOwnerAuthentication owner(loop);
    FakeAudioDevices devices;
    auto intercom = Intercom::create({loop, owner, *microphone, devices, audio->output()});
    std::vector<msg::intercomVoice> voices;
    intercom->send = [&](const Message& message) {
        if (auto* voice = std::get_if<msg::intercomVoice>(&message)) voices.push_back(*voice);
    };
    const Uuid id = Uuid::random();
    intercom->request(id);
    intercom->approve(TalkDirection::fromMac, "Test device");
    // The tone is fed only once the channel is open, so its start is not spoken into a closed
    // intercom.
    ASSERT_TRUE(eventually([&] {
        loop.drain();
        return intercom->channel().direction == TalkDirection::fromMac;
    }));

    speak(1.5);
    std::size_t frames = 0;
    ASSERT_TRUE(eventually([&] {
        loop.drain();
        // voices keeps growing, so the total is counted afresh on each poll. A frame is one 4-byte
        // float; 1.5 seconds make 36,000 frames at 24 kHz, of which 30,000 are enough.
        frames = 0;
        for (auto& voice : voices) frames += voice.samples.size() / 4;
        return frames >= 30'000;
    })) << "voice frames: " << frames;

    std::vector<float> joined;
    for (auto& voice : voices) {
        EXPECT_EQ(voice.channel, id);
        EXPECT_NEAR(static_cast<double>(voice.samples.size() / 4), 512, 8);  // 1,024 frames at 48 kHz
        auto part = voice::samples(voice.samples);
        joined.insert(joined.end(), part.begin(), part.end());
    }
    expectTone(joined, 0.75, amplitude);

    // A new default source is a new configuration: sending ends.
    std::vector<std::string> notices;
    // Replaces the handler that collected voice, so from here on notices alone are recorded.
    intercom->send = [&](const Message& message) {
        if (auto* notice = std::get_if<msg::notice>(&message)) notices.push_back(notice->text);
    };
    const std::string sink = nullSink("newmic");
    const auto setDefault = [&](const std::string& source) {
        // The lock covers the call on the context and the wait for its callback, and is released
        // before the polling below begins.
        common::PulseConnection::Lock lock(*connection);
        connection->await(pa_context_set_default_source(
            connection->context(), source.c_str(),
            [](pa_context*, int, void* c) { static_cast<common::PulseConnection*>(c)->signal(); },
            connection.get()));
    };
    setDefault(sink + ".monitor");
    // Kept in a variable, not asserted at once: a failed ASSERT would leave the test before the
    // server's default source is put back.
    const bool ended = eventually([&] {
        loop.drain();
        return !intercom->channel().id.has_value();
    });
    setDefault("tidewell_mic");
    ASSERT_TRUE(ended);
    EXPECT_EQ(notices, std::vector<std::string>{intercom_text::inputChanged});
}

}  // namespace
}  // namespace tidewell::testing
