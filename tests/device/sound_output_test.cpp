// The viewer's sound: what the host sends (mono 32-bit float at 24 kHz) comes out of the sound
// server as that sound. Played on a null sink of the test's own and recorded from its monitor,
// so that no other test hears it.
#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "device/viewer/sound_output.h"

namespace tidewell::device {
namespace {

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

class OwnSink {
public:
    OwnSink() : name_("tidewell_viewer_test_" + std::to_string(::getpid())) {
        module_ = run("pactl load-module module-null-sink sink_name=" + name_ + " 2>/dev/null");
    }
    ~OwnSink() {
        if (!module_.empty()) run("pactl unload-module " + module_);
    }
    bool loaded() const { return !module_.empty(); }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::string module_;
};

TEST(SoundOutput, PlaysTheHostsSoundAsSent) {
    if (run("command -v pactl").empty() || run("pactl info >/dev/null 2>&1 && echo up") != "up")
        GTEST_SKIP() << "no sound server";
    OwnSink sink;
    ASSERT_TRUE(sink.loaded());
    ::setenv("PULSE_SINK", sink.name().c_str(), 1);  // the viewer's stream goes to the server's default

    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 24000, 1};
    int error = 0;
    pa_simple* monitor = pa_simple_new(nullptr, "sound-output-test", PA_STREAM_RECORD, (sink.name() + ".monitor").c_str(),
                                       "check", &spec, nullptr, nullptr, &error);
    ASSERT_TRUE(monitor) << pa_strerror(error);

    auto output = SoundOutput::open();
    ASSERT_TRUE(output);
    // A 600 Hz tone in 20 ms pieces, as the host sends them, for 0.4 s.
    constexpr double frequency = 600;
    std::size_t sample = 0;
    for (int piece = 0; piece < 20; ++piece) {
        Bytes bytes(480 * 4);
        for (std::size_t i = 0; i < 480; ++i, ++sample) {
            const float value = static_cast<float>(0.5 * std::sin(2 * M_PI * frequency * double(sample) / 24000));
            std::memcpy(&bytes[i * 4], &value, 4);
        }
        output->play(std::move(bytes));
    }

    // Listen for up to 3 s for a stretch of the tone: its loudness and its pitch, which a wrong
    // sample format or rate would change.
    std::vector<float> heard(4800);
    bool found = false;
    double rms = 0, loudest = 0, pitch = 0;
    for (int block = 0; block < 15 && !found; ++block) {
        ASSERT_EQ(pa_simple_read(monitor, heard.data(), heard.size() * sizeof(float), &error), 0) << pa_strerror(error);
        double sum = 0;
        int crossings = 0;
        for (std::size_t i = 0; i < heard.size(); ++i) {
            sum += double(heard[i]) * heard[i];
            if (i && (heard[i - 1] < 0) != (heard[i] < 0)) ++crossings;
        }
        rms = std::sqrt(sum / double(heard.size()));
        loudest = std::max(loudest, rms);
        pitch = crossings / 2.0 / (double(heard.size()) / 24000);
        found = rms > 0.3;  // a whole block of the tone (its RMS is 0.35)
    }
    pa_simple_free(monitor);
    output.reset();
    ::unsetenv("PULSE_SINK");
    ASSERT_TRUE(found) << "loudest block RMS " << loudest;
    EXPECT_NEAR(pitch, frequency, frequency * 0.05);
}

}  // namespace
}  // namespace tidewell::device
