// The terminal's answers to pairing requests, against the controller on fakes and virtual time:
// "y" and "n" answer only the request they were printed for.
#include "headless/terminal_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fakes/fake_audio_devices.h"
#include "fakes/fake_audio_output.h"
#include "fakes/fake_microphone.h"
#include "fakes/fake_owner_authentication.h"
#include "core/sharing/harness.h"

namespace tidewell::testing {
namespace {

// Sharing on with no paired device, the terminal printing into memory.
struct TerminalRequests {
    TerminalRequests() {
        intercom = Intercom::create({h.loop, owner, microphone, devices, std::make_unique<FakeAudioOutput>()});
        out = ::open_memstream(&buffer, &size);
        h.make();
        view = std::make_unique<TerminalHost>(h.sharing, intercom, out, false, [] {});
        view->start();
        h.invitationListener()->becomeReady();
        h.loop.drain();
    }
    ~TerminalRequests() {
        view.reset();
        std::fclose(out);
        std::free(buffer);
    }
    std::shared_ptr<FakePeerLink> ask(const std::string& name, const std::string& code) {
        auto link = h.connect(0);
        link->deliver(msg::pair{name, code});
        return link;
    }
    // What the terminal printed since the last call.
    std::string printed() {
        std::fflush(out);
        const std::string all(buffer, size);
        std::string fresh = all.substr(seen);
        seen = all.size();
        return fresh;
    }

    Harness h;
    FakeOwnerAuthentication owner{h.loop};
    FakeMicrophone microphone{h.loop};
    FakeAudioDevices devices;
    std::shared_ptr<Intercom> intercom;
    char* buffer = nullptr;
    std::size_t size = 0;
    std::size_t seen = 0;
    std::FILE* out = nullptr;
    std::unique_ptr<TerminalHost> view;
};

TEST(TerminalRequests, AnAnswerTypedAfterTheRequestChangedAnswersNothing) {
    for (const bool approve : {true, false}) {
        SCOPED_TRACE(approve);
        TerminalRequests t;
        auto first = t.ask("First", "111111");
        t.h.loop.drain();
        EXPECT_NE(t.printed().find("showing the code 111111."), std::string::npos);

        // The first device goes and a second asks before the terminal has been told of either.
        first->vanish();
        auto second = t.ask("Second", "222222");
        t.view->command(approve ? "y" : "n");
        EXPECT_EQ(t.printed(), "The pairing request was withdrawn.\nNo device is waiting for approval.\n");
        EXPECT_FALSE(second->closed);
        EXPECT_EQ(t.h.sharing->request(), "Second");

        t.h.loop.drain();
        const std::string shown = t.printed();
        EXPECT_NE(shown.find("A device asks to pair, showing the code 222222.\nIt calls itself “Second”."),
                  std::string::npos)
            << shown;
        EXPECT_EQ(shown.find("withdrawn"), std::string::npos) << "said once";
        t.view->command(approve ? "y" : "n");
        EXPECT_EQ(t.printed(), approve ? "Approved.\n" : "Declined.\n");
        if (!approve) {
            EXPECT_EQ(second->goodbye, text::pairingEnded);
            continue;
        }
        t.h.network.listeners.back()->becomeReady();  // the approved device's own listener
        t.h.loop.drain();
        ASSERT_EQ(t.h.sharing->peers().size(), 1u);
        EXPECT_EQ(t.h.sharing->peers()[0].name, "Second");
    }
}

TEST(TerminalRequests, ARequestThatGoesIsSaidToBeWithdrawnAndAnExpiredOneIsNot) {
    TerminalRequests t;
    auto gone = t.ask("Gone", "111111");
    t.h.loop.drain();
    gone->vanish();
    t.h.loop.drain();
    EXPECT_NE(t.printed().find("The pairing request was withdrawn.\n"), std::string::npos);
    t.view->command("y");
    EXPECT_EQ(t.printed(), "No device is waiting for approval.\n");

    t.ask("Late", "333333");
    t.h.loop.drain();
    t.printed();
    t.h.loop.advance(Sharing::invitationLifetime);
    t.h.sharing->refresh();  // loopback test mode aside, the poll ends the invitation
    t.h.loop.drain();
    const std::string ended = t.printed();
    EXPECT_NE(ended.find("The invitation ended."), std::string::npos) << ended;
    EXPECT_EQ(ended.find("withdrawn"), std::string::npos) << ended;
}

}  // namespace
}  // namespace tidewell::testing
