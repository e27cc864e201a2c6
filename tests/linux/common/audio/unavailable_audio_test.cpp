#include "linux/common/audio/unavailable_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "linux/common/audio/pulse_audio.h"

#include "fakes/fake_loop.h"
#include "fakes/fake_owner_authentication.h"
#include "core/intercom/intercom.h"

namespace tidewell::testing {
namespace {

// Without a sound server the intercom ends with its usual reasons and the host goes on.
TEST(UnavailableAudio, TheIntercomSaysWhyItCannotStart) {
    struct Case {
        TalkDirection direction;
        const char* reason;
    };
    for (const Case& c : {Case{TalkDirection::fromMac, intercom_text::couldNotStart},
                          Case{TalkDirection::toMac, intercom_text::noUsableOutput}}) {
        FakeLoop loop;
        FakeOwnerAuthentication owner(loop);
        common::UnavailableMicrophone microphone(loop);
        common::UnavailableDevices devices;
        auto intercom = Intercom::create(
            {loop, owner, microphone, devices, std::make_unique<common::UnavailableOutput>()});
        std::vector<Message> sent;
        intercom->send = [&](const Message& message) { sent.push_back(message); };
        intercom->request(Uuid::random());
        intercom->approve(c.direction, "Pad");
        loop.drain();
        EXPECT_FALSE(intercom->channel().id.has_value());
        EXPECT_EQ(sent, std::vector<Message>{msg::notice{c.reason}});
    }
}

// A server that does not answer gives no connection (the programs then use the stand-ins), not a
// hang or a connection that lists nothing forever.
TEST(UnavailableAudio, NoServerMeansNoConnection) {
    const char* previous = std::getenv("PULSE_SERVER");
    const std::string saved = previous ? previous : "";
    setenv("PULSE_SERVER", "unix:/nonexistent/tidewell-pulse.socket", 1);
    EXPECT_EQ(common::PulseAudio::connect(), nullptr);
    if (previous) {
        setenv("PULSE_SERVER", saved.c_str(), 1);
    } else {
        unsetenv("PULSE_SERVER");
    }
}

}  // namespace
}  // namespace tidewell::testing
