/*
 * Approves a request in two talk directions while the intercom has just the unavailable
 * microphone, device list and output, then checks the notice it sends and that no channel is left.
 */
#include "audio/unavailable_audio.h"

#include <gtest/gtest.h>

#include "fakes/fake_loop.h"
#include "fakes/fake_owner_authentication.h"
#include "intercom/intercom.h"

namespace tidewell::testing {
namespace {

// Without a sound server the intercom ends with its usual reasons and the host goes on.
TEST(UnavailableAudio, TheIntercomSaysWhyItCannotStart) {
    struct Case {
        TalkDirection direction;
        const char* reason;
    };
    // The reason depends on the direction: fromMac must end with couldNotStart, toMac with
    // noUsableOutput.
    for (const Case& c : {Case{TalkDirection::fromMac, intercom_text::couldNotStart},
                          Case{TalkDirection::toMac, intercom_text::noUsableOutput}}) {
        FakeLoop loop;
        FakeOwnerAuthentication owner(loop);
        linux_audio::UnavailableMicrophone microphone(loop);
        linux_audio::UnavailableDevices devices;
        auto intercom = Intercom::create(
            {loop, owner, microphone, devices, std::make_unique<linux_audio::UnavailableOutput>()});
        std::vector<Message> sent;
        // Set before the request, so that whatever is sent from there on is recorded.
        intercom->send = [&](const Message& message) { sent.push_back(message); };
        intercom->request(Uuid::random());
        intercom->approve(c.direction, "Pad");
        loop.drain();
        EXPECT_FALSE(intercom->channel().id.has_value());
        // Comparing the whole list makes an extra message fail as well as a wrong reason.
        EXPECT_EQ(sent, std::vector<Message>{msg::notice{c.reason}});
    }
}

}  // namespace
}  // namespace tidewell::testing
