// Loopback devices from the test PulseAudio server (null sinks A and B).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fakes/fake_input_platform.h"
#include "linux/input/pulse_audio_devices.h"

namespace tidewell::testing {
namespace {

TEST(PulseDevices, NullSinksAreLoopbacks) {
    if (!std::getenv("TIDEWELL_TEST_PULSE")) GTEST_SKIP() << "no test PulseAudio server (TIDEWELL_TEST_PULSE unset)";
    pulse::PulseAudioDevices devices;
    FakeInputPlatform fake;
    // Everything is a fake except the devices, so the loopbacks below come from the real server's
    // list.
    auto input = Input::create({fake.loop, fake.events, fake.displays, fake.power, fake.applications,
                                fake.accessibility, fake.permission, fake.powerSources, devices,
                                [] { return std::nullopt; }});
    std::map<std::string, bool> seen;
    // Looking up a missing name in this map inserts false, so an absent sink fails the checks
    // below just like one not marked as a null sink.
    for (const auto& device : devices.devices()) seen[device.name] = device.nullSink;
    EXPECT_EQ(seen["Tidewell-A"], true);
    EXPECT_EQ(seen["Tidewell-B"], true);
    std::set<std::string> loopbacks;
    for (const auto& [id, name] : input->loopbacks()) loopbacks.insert(name);
    EXPECT_TRUE(loopbacks.contains("Tidewell-A") && loopbacks.contains("Tidewell-B"));
}

TEST(PulseDevices, NoServerMeansNoDevices) {
    const char* previous = std::getenv("PULSE_SERVER");
    // Copied because setenv may invalidate the pointer from getenv; afterwards the pointer serves
    // only to tell whether the variable was set.
    const std::string saved = previous ? previous : "";
    setenv("PULSE_SERVER", "unix:/nonexistent/tidewell-pulse.socket", 1);
    // Constructed after the variable changes, so that it tries the nonexistent socket.
    EXPECT_TRUE(pulse::PulseAudioDevices().devices().empty());
    // Unset and empty are kept apart when restoring, so later tests in this process find the
    // environment as it was.
    if (previous) {
        setenv("PULSE_SERVER", saved.c_str(), 1);
    } else {
        unsetenv("PULSE_SERVER");
    }
}

}  // namespace
}  // namespace tidewell::testing
