// Sound through the terminal host on the private PulseAudio: the device's microphone chunks
// played into the loopback chosen with --mic-device, an intercom request approved in the
// terminal that sends this computer's microphone to the device, and this computer's sound sent
// to a device that asked for it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "e2e/session.h"
#include "core/files/temp_folder.h"
#include "core/intercom/intercom.h"
#include "linux/common/audio/pulse_fixture.h"
#include "linux/common/audio/tone_file.h"
#include "core/protocol/message.h"
#include "core/sound/signal.h"
#include "core/sound/tone_check.h"
#include "core/sound/voice_format.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;

constexpr double amplitude = 0.5;

class SoundEndToEnd : public testing::PulseTest {
protected:
    void SetUp() override {
        PulseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
        x = std::make_unique<PrivateX>();
        ASSERT_FALSE(x->display().empty()) << "the private X server did not start";
    }

    // A host in `mode` with these options, and a session of a paired device.
    void startSession(const std::vector<std::string>& options, std::map<std::string, std::string> environment = {}) {
        std::vector<std::string> arguments = mode;
        arguments.insert(arguments.end(), options.begin(), options.end());
        environment["DISPLAY"] = x->display();
        host = std::make_unique<Host>(arguments, home.path(), std::move(environment));
        const auto code = host->nextCode();
        ASSERT_TRUE(code) << host->process().transcript();
        const fs::path record = home.path() / "pad.json";
        ASSERT_EQ(pair(*host, *code, "Pad", "445566", record), 0) << host->process().transcript();
        session = device({"connect", record.string()});
        ASSERT_TRUE(session->waitFor(startsWith(R"({"snapshot":)"))) << session->transcript();
    }

    void TearDown() override {
        if (host) {
            host->type("quit");
            EXPECT_EQ(host->process().wait(), 0) << host->process().transcript();
        }
        PulseTest::TearDown();
    }

    // Loopback test mode unless a test wants the host as people run it (with its one-second poll).
    std::vector<std::string> mode{"--local-test"};
    testing::TempFolder home;
    std::unique_ptr<PrivateX> x;
    std::unique_ptr<Host> host;
    std::unique_ptr<Process> session;
};

TEST_F(SoundEndToEnd, TheDevicesMicrophoneSoundsOnTheChosenLoopback) {
    // Named so that --mic-device finds it by name among the loopbacks the host lists.
    const std::string sink = "tidewell_e2e_mic_" + std::to_string(::getpid());
    ASSERT_NE(load("module-null-sink", "sink_name=" + sink + " rate=48000 sink_properties=device.description=" + sink),
              PA_INVALID_INDEX);
    testing::Recorder monitor(connection, sink + ".monitor");
    ASSERT_TRUE(monitor.started());
    startSession({"--mic-device", sink});
    if (HasFatalFailure()) return;

    // 1.5 s of tone in five chunks, sent at once: the player holds up to ten.
    constexpr std::size_t chunkFrames = 7'200;
    for (std::size_t chunk = 0; chunk < 5; ++chunk) {
        const auto tone = testing::sine(440, voice::sampleRate, chunkFrames, amplitude, chunk * chunkFrames);
        ASSERT_TRUE(session->write(encode(msg::audio{voice::chunk(tone)}) + "\n"));
    }
    ASSERT_TRUE(testing::eventually([&] { return testing::toneSection(monitor.samples()).size() > 30'000; }))
        << "recorded " << monitor.size() << " samples\n" << host->process().transcript();
    testing::expectTone(monitor.samples(), 1.2, amplitude);
}

// What plays on the default output reaches the device beside the picture, as float32 chunks.
TEST_F(SoundEndToEnd, ThisComputersSoundReachesADeviceThatAskedForIt) {
    mode = {"--route", "127.0.0.1", "--secrets", (home.path() / "secrets").string()};
    startSession({"--allow-audio"});
    if (HasFatalFailure()) return;
    testing::ToneFile tone(8);
    ASSERT_TRUE(session->write(encode(msg::paused{false}) + "\n" + encode(msg::sound{true}) + "\n"));
    ASSERT_TRUE(tone.play());
    float peak = 0;
    std::size_t chunks = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (peak < 0.4f && std::chrono::steady_clock::now() < deadline) {
        const auto line = session->waitFor(startsWith(R"({"audio":)"), std::chrono::seconds(10));
        if (!line) break;
        const Bytes samples = std::get<msg::audio>(decode(*line)).samples;
        ASSERT_EQ(samples.size() % 4, 0u);
        ++chunks;
        for (std::size_t i = 0; i + 4 <= samples.size(); i += 4) {
            float sample;
            std::memcpy(&sample, samples.data() + i, 4);
            peak = std::max(peak, std::fabs(sample));
        }
    }
    EXPECT_GT(chunks, 0u) << host->process().transcript();
    // The sink may resample; the tone's level survives that within a few per cent.
    EXPECT_GT(peak, 0.4f) << "the tone on the default output was not heard";
    EXPECT_LT(peak, 0.6f);
}

// The owner check goes through a private pam.d that permits; what is tested is the way from the
// request through the terminal's approval to voice messages carrying the test microphone.
TEST_F(SoundEndToEnd, AnIntercomApprovedInTheTerminalSendsTheMicrophoneToTheDevice) {
    const char* fifo = std::getenv("TIDEWELL_TEST_PULSE_MIC_FIFO");
    if (!fifo) GTEST_SKIP() << "no test microphone (TIDEWELL_TEST_PULSE_MIC_FIFO unset)";
    const fs::path pam = home.path() / "pam.d";
    fs::create_directories(pam);
    testing::writeFile(pam / "tidewell-host", "auth required pam_permit.so\naccount required pam_permit.so\n");
    startSession({}, {{"TIDEWELL_TEST_PAM_DIR", pam.string()}});
    if (HasFatalFailure()) return;

    const Uuid id = Uuid::random();
    ASSERT_TRUE(session->write(encode(msg::intercom{id}) + "\n"));
    ASSERT_TRUE(host->process().waitFor(contains("“Pad” requested intercom."))) << host->process().transcript();
    host->type("microphone");
    ASSERT_TRUE(host->process().waitFor(contains("Microphone live to “Pad”."))) << host->process().transcript();

    const int feed = ::open(fifo, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(feed, 0) << "cannot open the test microphone's FIFO";
    ::fcntl(feed, F_SETFL, 0);  // blocking writes from here on
    // 1.5 s at the source's rate.
    std::thread speaker([feed] { testing::feedMicrophone(feed, testing::sine(440, 48'000, 72'000, amplitude)); });

    std::vector<float> heard;
    bool otherChannel = false;
    while (testing::toneSection(heard).size() < 24'000) {
        const auto line = session->waitFor(startsWith(R"({"intercomVoice":)"), std::chrono::seconds(10));
        if (!line) break;
        const auto voice = std::get<msg::intercomVoice>(decode(*line));
        otherChannel = otherChannel || voice.channel != id;
        const auto samples = voice::samples(voice.samples);
        heard.insert(heard.end(), samples.begin(), samples.end());
    }
    speaker.join();
    ::close(feed);
    EXPECT_FALSE(otherChannel);
    testing::expectTone(heard, 1.0, amplitude);

    host->type("stop");
    EXPECT_TRUE(host->process().waitFor(lineIs("Intercom ended."))) << host->process().transcript();
}

// No sound server: the host starts all the same, says why once, and an approved intercom tells the
// device that it could not start.
TEST(SoundlessEndToEnd, TheHostSaysWhyThereIsNoSoundAndTheIntercomCannotStart) {
    testing::TempFolder home;
    const fs::path pam = home.path() / "pam.d";
    fs::create_directories(pam);
    testing::writeFile(pam / "tidewell-host", "auth required pam_permit.so\naccount required pam_permit.so\n");
    Host host({"--local-test"}, home.path(),
              {{"DISPLAY", ""}, {"PULSE_SERVER", "unix:" + (home.path() / "no-server").string()},
               {"TIDEWELL_TEST_PAM_DIR", pam.string()}});
    ASSERT_TRUE(host.process().waitFor(startsWith("! No sound server answered"))) << host.process().transcript();
    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();
    const fs::path record = home.path() / "pad.json";
    ASSERT_EQ(pair(host, *code, "Pad", "778899", record), 0) << host.process().transcript();
    auto session = device({"connect", record.string()});
    ASSERT_TRUE(session->waitFor(startsWith(R"({"snapshot":)"))) << session->transcript();

    ASSERT_TRUE(session->write(encode(msg::intercom{Uuid::random()}) + "\n"));
    ASSERT_TRUE(host.process().waitFor(contains("“Pad” requested intercom."))) << host.process().transcript();
    host.type("microphone");
    EXPECT_TRUE(session->waitFor(lineIs(encode(msg::notice{intercom_text::couldNotStart}))))
        << session->transcript();
    EXPECT_TRUE(host.process().waitFor(lineIs(std::string("Intercom ended: ") + intercom_text::couldNotStart)))
        << host.process().transcript();
    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0);
}

}  // namespace
}  // namespace tidewell::e2e
