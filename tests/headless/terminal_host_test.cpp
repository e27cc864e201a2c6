// The terminal's answers to pairing requests, against the controller on fakes and virtual time:
// "y" and "n" answer only the request they were printed for.
#include "headless/terminal_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_audio_devices.h"
#include "fakes/fake_audio_output.h"
#include "fakes/fake_microphone.h"
#include "fakes/fake_owner_authentication.h"
#include "core/sharing/harness.h"

namespace tidewell::testing {
namespace {

// Sharing on with no paired device, the terminal printing into memory. `failing` sets up what
// of the store fails; `folderRefusal`, when given, is the refusal of a host keeping its secrets
// in a folder.
struct TerminalRequests {
    // The order of the steps matters: the store is made to fail before the controller exists, the
    // folder refusal is in place before the host starts, and only then can a started host get its
    // invitation listener ready. Moving a step past start() would miss the failures that show up
    // at start.
    explicit TerminalRequests(const std::function<void(Harness&)>& failing = {},
                              std::function<std::string()> folderRefusal = {}) {
        intercom = Intercom::create({h.loop, owner, microphone, devices, std::make_unique<FakeAudioOutput>()});
        // The stream owns and regrows the memory behind buffer; buffer and size are valid only
        // after a flush or a close, which is why printed() flushes first.
        out = ::open_memstream(&buffer, &size);
        if (failing) failing(h);
        h.make();
        view = std::make_unique<TerminalHost>(h.sharing, intercom, out, false, [] {});
        // Without a refusal function the host is never told of a folder, so the same fixture
        // covers both ways of keeping secrets.
        if (folderRefusal) view->secretsInFolder(std::move(folderRefusal));
        started = view->start();
        // A host that did not start may have no invitation listener, so its absence is accepted
        // here and left to the test to judge through `started`.
        if (auto invitation = h.invitationListener()) invitation->becomeReady();
        h.loop.drain();
    }
    // The view holds the stream, so it goes first. Closing the stream writes to buffer a last
    // time, so the memory is freed after that, and by free() because open_memstream allocates it
    // with malloc.
    ~TerminalRequests() {
        view.reset();
        std::fclose(out);
        std::free(buffer);
    }
    // Connects a device and delivers its pairing message, but does not drain the loop. The
    // controller has the request on return, while the terminal hears of it only at the next drain;
    // tests use that gap on purpose.
    std::shared_ptr<FakePeerLink> ask(const std::string& name, const std::string& code) {
        auto link = h.connect(0);
        link->deliver(msg::pair{name, code});
        return link;
    }
    // What the terminal printed since the last call.
    std::string printed() {
        // Without the flush, buffer and size could still describe an earlier state of the stream.
        std::fflush(out);
        const std::string all(buffer, size);
        // `seen` is the length already handed out: after 40 bytes were returned and the stream has
        // grown to 65, this yields the last 25. A call with nothing new yields an empty string, so
        // a test can also call it just to discard output.
        std::string fresh = all.substr(seen);
        seen = all.size();
        return fresh;
    }

    // Declared first because the fakes below are built with its loop; members are destroyed in
    // reverse order, so the loop also outlives them.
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
    bool started = false;
};

// Both answers are tried, since a stale "n" must spare the second device just as a stale "y" must
// not let it in.
TEST(TerminalRequests, AnAnswerTypedAfterTheRequestChangedAnswersNothing) {
    for (const bool approve : {true, false}) {
        SCOPED_TRACE(approve);
        TerminalRequests t;
        auto first = t.ask("First", "111111");
        t.h.loop.drain();
        EXPECT_NE(t.printed().find("showing the code 111111."), std::string::npos);

        // The first device goes and a second asks before the terminal has been told of either.
        first->vanish();
        // There is no drain between the two events, so the controller already holds Second while
        // the last request the terminal printed is still First's, code 111111.
        auto second = t.ask("Second", "222222");
        t.view->command(approve ? "y" : "n");
        // The command notices the mismatch by itself: it reports the withdrawal and then answers
        // as if nothing were waiting, because Second has not been printed yet.
        EXPECT_EQ(t.printed(), "The pairing request was withdrawn.\nNo device is waiting for approval.\n");
        EXPECT_FALSE(second->closed);
        EXPECT_EQ(t.h.sharing->request(), "Second");

        // Now the terminal is told of Second and prints it. The withdrawal must not appear again,
        // as the command above already reported it.
        t.h.loop.drain();
        const std::string shown = t.printed();
        EXPECT_NE(shown.find("A device asks to pair, showing the code 222222.\nIt calls itself “Second”."),
                  std::string::npos)
            << shown;
        EXPECT_EQ(shown.find("withdrawn"), std::string::npos) << "said once";
        // The same key works this time, because the request on the screen and the one the
        // controller holds are the same.
        t.view->command(approve ? "y" : "n");
        EXPECT_EQ(t.printed(), approve ? "Approved.\n" : "Declined.\n");
        if (!approve) {
            // A declined device gets a closing message and no listener, so the rest of the loop
            // body applies only to the approval.
            EXPECT_EQ(second->goodbye, text::pairingEnded);
            continue;
        }
        t.h.network.listeners.back()->becomeReady();  // the approved device's own listener
        t.h.loop.drain();
        ASSERT_EQ(t.h.sharing->peers().size(), 1u);
        EXPECT_EQ(t.h.sharing->peers()[0].name, "Second");
    }
}

// A request can end in two ways. A device that leaves gives the withdrawal line; an invitation
// that runs out gives its own line, and saying "withdrawn" as well would blame the device for it.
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
    // Discards the lines printed for the new request, so that `ended` below holds only what the
    // expiry prints.
    t.printed();
    // Virtual time moves by the whole lifetime at once; the refresh that follows is what makes the
    // controller act on it.
    t.h.loop.advance(Sharing::invitationLifetime);
    t.h.sharing->refresh();  // loopback test mode aside, the poll ends the invitation
    t.h.loop.drain();
    const std::string ended = t.printed();
    EXPECT_NE(ended.find("The invitation ended."), std::string::npos) << ended;
    EXPECT_EQ(ended.find("withdrawn"), std::string::npos) << ended;
}

// "y" answers before the grant is sent; a device that leaves in between was not approved, and
// the terminal says so as it does before "y". A grant that is sent says nothing of the kind.
TEST(TerminalRequests, ADeviceThatLeavesAfterYesButBeforeItsGrantIsSaidToBeWithdrawn) {
    // The run in which the device stays is the control: the same steps must then print no
    // withdrawal and end with one paired device.
    for (const bool leaves : {true, false}) {
        SCOPED_TRACE(leaves);
        TerminalRequests t;
        std::vector<std::uint64_t> withdrawn;
        TerminalHost::Events events;
        events.pairWithdrawn = [&](std::uint64_t number) { withdrawn.push_back(number); };
        t.view->setEvents(std::move(events));
        auto device = t.ask("Leaving", "111111");
        t.h.loop.drain();
        // Taken before "y" because the request's number is needed afterwards, to check that the
        // withdrawal event names this very request.
        const auto waiting = t.view->waitingRequest();
        ASSERT_TRUE(waiting);
        t.printed();
        t.view->command("y");
        EXPECT_EQ(t.printed(), "Approved.\n");
        if (leaves) device->vanish();
        // The grant waits for this listener. Making it ready after the device has vanished brings
        // the approval to the point where there is nobody left to send it to.
        t.h.network.listeners.back()->becomeReady();
        t.h.loop.drain();
        const std::string after = t.printed();
        if (leaves) {
            EXPECT_EQ(after, "The pairing request was withdrawn.\n");
            EXPECT_EQ(withdrawn, std::vector<std::uint64_t>{waiting->number});
            EXPECT_TRUE(t.h.sharing->peers().empty());
            // The approval left nothing behind: a second "y" finds no request, just as if none had
            // been made.
            t.view->command("y");
            EXPECT_EQ(t.printed(), "No device is waiting for approval.\n");
        } else {
            EXPECT_EQ(after.find("withdrawn"), std::string::npos) << after;
            EXPECT_TRUE(withdrawn.empty());
            EXPECT_EQ(t.h.sharing->peers().size(), 1u);
        }
    }
}

// The control command performs through the same view: its reply carries what was printed, and a
// refusal is marked, so the caller can fail with the host's own words.
TEST(TerminalRequests, AnswersGivenWithDigitsApproveOnlyTheRequestShowingThem) {
    TerminalRequests t;
    std::vector<std::string> requested;
    std::vector<std::uint64_t> withdrawn;
    TerminalHost::Events events;
    events.pairRequested = [&](std::uint64_t, const std::string& digits, const std::string& name) {
        requested.push_back(digits + " " + name);
    };
    events.pairWithdrawn = [&](std::uint64_t number) { withdrawn.push_back(number); };
    t.view->setEvents(std::move(events));
    // With no request waiting, the digits are not compared with anything; the reply is the same
    // sentence a bare "y" gets, marked as refused.
    const auto none = t.view->perform({Command::Kind::approve, "123456"});
    EXPECT_TRUE(none.refused);
    EXPECT_EQ(none.lines, std::vector<std::string>{"No device is waiting for approval."});

    auto first = t.ask("First", "111111");
    t.h.loop.drain();
    EXPECT_EQ(requested, std::vector<std::string>{"111111 First"});
    const auto waiting = t.view->waitingRequest();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->digits, "111111");
    EXPECT_EQ(waiting->name, "First");

    // It goes, and another asks: digits read off the first cannot approve the second.
    first->vanish();
    // This drain delivers the withdrawal of First before Second connects, so here, unlike in the
    // stale "y" test, the terminal is up to date. Only the digits protect Second.
    t.h.loop.drain();
    ASSERT_EQ(withdrawn.size(), 1u);
    EXPECT_EQ(withdrawn[0], waiting->number);
    auto second = t.ask("Second", "222222");
    t.h.loop.drain();
    t.printed();
    // The digits are compared with the waiting request: 111111 does not match 222222, so the reply
    // names the digits that are waiting and the request stays open.
    const auto stale = t.view->perform({Command::Kind::approve, "111111"});
    EXPECT_TRUE(stale.refused);
    ASSERT_EQ(stale.lines.size(), 1u);
    EXPECT_NE(stale.lines[0].find("other digits: 222222"), std::string::npos) << stale.lines[0];
    // Equality, not a search: the terminal prints exactly the reply's line and nothing besides.
    EXPECT_EQ(t.printed(), stale.lines[0] + "\n") << "the terminal sees it too";
    EXPECT_TRUE(t.h.sharing->request());

    const auto approved = t.view->perform({Command::Kind::approve, "222222"});
    EXPECT_FALSE(approved.refused);
    EXPECT_EQ(approved.lines, std::vector<std::string>{"Approved."});
    // The request is gone as soon as it is approved, but the device counts as paired only after
    // its listener is ready and the loop has run.
    EXPECT_FALSE(t.h.sharing->request());
    t.h.network.listeners.back()->becomeReady();
    t.h.loop.drain();
    ASSERT_EQ(t.h.sharing->peers().size(), 1u);
    EXPECT_EQ(t.h.sharing->peers()[0].name, "Second");

    const auto devices = t.view->perform({Command::Kind::devices, {}});
    EXPECT_FALSE(devices.refused);
    // The list opens with one line before the rows, so the only device, numbered 1, is in the
    // second line.
    ASSERT_EQ(devices.lines.size(), 2u);
    EXPECT_NE(devices.lines[1].find("1  “Second”"), std::string::npos) << devices.lines[1];
}

TEST(TerminalRequests, RefusalsAreMarkedAndDoneCommandsAreNot) {
    struct Case {
        std::string line;
        // Tells a command that could not be done from one that was. The text alone would not show
        // it: "No device is waiting for approval." is a refusal, "No paired devices." is a plain
        // answer.
        bool refused;
        std::string firstLine;
    };
    // The rows run in order on one host, so each "allow" row builds on those before it: files on,
    // then input on, gives "viewing, input, files", in a fixed order rather than the order of
    // switching. Inserting or moving a row changes the expected lines after it.
    const Case cases[] = {
        {"n", true, "No device is waiting for approval."},
        {"disconnect", true, "No session is running."},
        {"revoke Nobody", true, "No paired device matches “Nobody”. Type “devices” to list them."},
        {"stop", true, "No intercom is running."},
        {"speakers", true, "No intercom request is waiting."},
        {"frobnicate", true, "Unknown command “frobnicate”. Type “help” for the list."},
        {"devices", false, "No paired devices."},
        {"status", false, "Sharing is on."},
        {"allow input", true, "Type “allow input|clipboard|files|audio on|off”."},
        {"allow files on", false, "Allowed: viewing, files."},
        {"allow input on", false, "Allowed: viewing, input, files."},
        {"allow files off", false, "Allowed: viewing, input."},
        {"allow input off", false, "Allowed: viewing only."},
        {"allow clipboard on", false, "Allowed: viewing, clipboard."},
        {"allow audio on", false, "Allowed: viewing, clipboard, audio."},
    };
    TerminalRequests t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Goes through the parser for typed lines, so the wording of each command is tested along
        // with its effect.
        const auto reply = t.view->perform(parseCommand(c.line));
        EXPECT_EQ(reply.refused, c.refused);
        ASSERT_FALSE(reply.lines.empty());
        EXPECT_EQ(reply.lines[0], c.firstLine);
    }
    // What was said is what the controller holds.
    EXPECT_FALSE(t.h.sharing->allowed());
    // Files were switched on and off again, clipboard and audio only on, so these flags show that
    // the replies match the controller's state at the end of the table.
    EXPECT_FALSE(t.h.sharing->files());
    EXPECT_TRUE(t.h.sharing->clipboard());
    EXPECT_TRUE(t.h.sharing->audioAllowed());
}

TEST(TerminalRequests, StatusShowsTheWaitingRequestAndInviteLinesEndWithTheCode) {
    TerminalRequests t;
    std::vector<std::string> invited;
    TerminalHost::Events events;
    events.invited = [&](const std::string& code) { invited.push_back(code); };
    t.view->setEvents(std::move(events));
    // The code is the last line, after the QR rows, so a caller can take it with back() without
    // knowing how tall the picture is.
    const auto lines = t.view->inviteLines(false);
    ASSERT_GT(lines.size(), 10u) << "QR rows, then the code";
    EXPECT_EQ(lines.back(), t.h.sharing->pairingCode());
    EXPECT_TRUE(lines.back().starts_with("tidewell:2:")) << lines.back();

    t.view->perform({Command::Kind::invite, {}});
    // The invited event is expected once the new invitation's listener is ready and the loop has
    // run, not straight from the command.
    t.h.invitationListener()->becomeReady();
    t.h.loop.drain();
    ASSERT_EQ(invited.size(), 1u);
    EXPECT_EQ(invited[0], t.h.sharing->pairingCode());

    // The name carries an ESC byte and a clear-screen sequence. It must come out as the visible
    // characters \e[2J, so that a device's name cannot act on the terminal that shows it.
    auto link = t.ask("Pad\x1b[2J", "445566");
    t.h.loop.drain();
    const auto status = t.view->perform({Command::Kind::status, {}});
    const std::vector<std::string> expected{"Sharing is on.", "A device asks to pair, showing the code 445566.",
                                            "It calls itself “Pad\\e[2J”.", "Allowed: viewing only.",
                                            "No paired devices."};
    EXPECT_EQ(status.lines, expected);
}

// The controller's messages about the store send the user to the Keychain; a host keeping its
// secrets in a folder says what the folder refused (once) and what that cost instead.
TEST(TerminalStore, WithSecretsInAFolderTheStoreMessagesNameTheFolder) {
    const std::string refusal = "The secrets folder /s can be changed by users other than you (mode 0777).";
    // `failing` is a plain function pointer, which lambdas without captures convert to; it runs
    // before the controller is made. `keychainText` is expected without a folder, `folderLine`
    // with one.
    const struct {
        const char* what;
        void (*failing)(Harness&);
        bool pairs;  // the message comes with a grant, not at start
        std::string_view keychainText;
        std::string folderLine;
    } cases[] = {
        {"paired devices unreadable", [](Harness& h) { h.readFails = true; }, false, text::keychainLocked,
         "! Couldn’t read the paired devices from the secrets folder, so sharing stays off. Mend the folder, "
         "then start the host again."},
        {"identity unreadable", [](Harness& h) { h.identityFails = true; }, false, text::identityUnavailable,
         "! Couldn’t load this computer’s identity from the secrets folder, so sharing stays off. Mend the "
         "folder, then start the host again."},
        {"paired devices unwritable", [](Harness& h) { h.writeFails = true; }, true, text::saveFailed,
         "! Couldn’t save paired devices to the secrets folder."},
    };
    for (const auto& c : cases) {
        for (const bool folder : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (folder ? " in a folder" : " in the Secret Service"));
            // The folder refuses when the store is used: at start, or when the grant is stored.
            std::string refused = c.pairs ? "" : refusal;
            TerminalRequests t(c.failing, folder ? std::function<std::string()>([&] { return refused; })
                                                 : std::function<std::string()>());
            // Unreadable devices or identity keep the host from starting; a store that merely
            // cannot be written shows only once there is a grant to save.
            EXPECT_EQ(t.started, c.pairs);
            if (c.pairs) {
                t.ask("Pad", "111111");
                t.h.loop.drain();
                // Set after the request arrived and before "y", so the refusal is there when the
                // grant is stored.
                refused = refusal;
                t.view->command("y");
                t.h.network.listeners.back()->becomeReady();
                t.h.loop.drain();
            }
            const std::string all = t.printed();
            if (folder) {
                // The two lines must be adjacent and in this order: first what the folder refused,
                // then what that cost.
                EXPECT_NE(all.find("! " + refusal + "\n" + c.folderLine + "\n"), std::string::npos) << all;
                // The first and the last match are the same position only when the text occurs
                // once.
                EXPECT_EQ(all.find(refusal), all.rfind(refusal)) << "the refusal is said once: " << all;
                EXPECT_EQ(all.find("Keychain"), std::string::npos) << all;
            } else {
                EXPECT_NE(all.find("! " + std::string(c.keychainText) + "\n"), std::string::npos) << all;
                EXPECT_EQ(all.find("secrets folder"), std::string::npos) << all;
            }
            t.view->command("status");
            const std::string status = t.printed();
            EXPECT_NE(status.find(folder ? c.folderLine : "! " + std::string(c.keychainText)), std::string::npos)
                << "status repeats the same line: " << status;
        }
    }
}

}  // namespace
}  // namespace tidewell::testing
