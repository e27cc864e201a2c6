// The messages of a running session.
#include <gtest/gtest.h>

#include "core/sharing/harness.h"

namespace tidewell::testing {
namespace {

// A session of "Phone" with remote control allowed, Accessibility granted, nothing sent yet.
struct InSession : Harness {
    // The store is filled before make(), whose read callback returns it, and sharing is switched
    // to allowed before the phone connects. session() finds the listener by the phone's port and
    // returns null without one, so the clear() below depends on started() having opened it.
    InSession() {
        stored = {phone};
        make();
        started();
        sharing->setAllowed(true);
        link = session(phone);
        // Whatever the start of the session sent is dropped here, so a test counts just the
        // replies to its own messages.
        link->sent.clear();
    }
    // Returns copies in sending order, taken from the first session's link even after a later
    // session has replaced it.
    template <class T>
    std::vector<T> replies() const { return link->sentOf<T>(); }
    std::vector<std::string> notices() const {
        std::vector<std::string> texts;
        for (const auto& n : link->sentOf<msg::notice>()) texts.push_back(n.text);
        return texts;
    }

    // Initialised before the constructor body runs but after the Harness base, so device() can
    // already copy the pin from keys.
    Endpoint phone = device("Phone", 50'001);
    std::shared_ptr<FakePeerLink> link;
};

// One fixed id shared by offers, chunks and intercom messages, so that expected replies can be
// written out in full.
const Uuid someId = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// The messages that need remote control, each with what shows that it was carried out.
std::vector<std::pair<const char*, Message>> gatedMessages() {
    // Each entry leaves one trace in FakeInput: the click counts in gestures(), the other six in
    // pressed(). The scoped key names "Files" because that is FakeDesktop's default frontmost
    // application; another name would be ignored even with control.
    return {
        {"pointer", msg::pointer{PointerAction::click, 0.5, 0.5}},
        {"key", msg::key{12, 0}},
        {"scopedKey", msg::scopedKey{{12, 1}, "Files"}},
        {"type", msg::type{"hello"}},
        {"action", msg::action{SystemAction::lock}},
        {"open", msg::open{"org.example.Files.desktop"}},
        {"protectedEntry", msg::protectedEntry{"secret", "Files"}},
    };
}

TEST(Dispatch, GatedMessagesDoNothingWithoutControl) {
    enum class Block { allowedOff, accessibilityMissing, intercomWaiting };
    // Three blocks times seven messages make 21 fresh sessions, so one block is tested at a time
    // and no trace carries over.
    for (Block block : {Block::allowedOff, Block::accessibilityMissing, Block::intercomWaiting}) {
        for (const auto& [what, message] : gatedMessages()) {
            SCOPED_TRACE(std::string(what) + " blocked by " + std::to_string(static_cast<int>(block)));
            InSession h;
            if (block == Block::allowedOff) h.sharing->setAllowed(false);
            if (block == Block::accessibilityMissing) h.desktop.trusted = false;
            // A waiting exchange blocks control, while a running one does not, as the next test
            // shows with fromMac.
            if (block == Block::intercomWaiting) h.intercom->current = {someId, TalkDirection::waiting};
            h.link->sent.clear();  // the switch's own snapshot
            // Counted after the block is in place, so a release caused by the switch itself is not
            // blamed on the message.
            const std::size_t released = h.input->releases();
            h.link->deliver(message);
            EXPECT_EQ(h.input->gestures(), 0u);
            // A blocked message must not even let the pointer go, which gestures() would not show
            // because it leaves out up events.
            EXPECT_EQ(h.input->releases(), released);
            EXPECT_EQ(h.input->pressed(), 0u);
            EXPECT_TRUE(h.link->sent.empty());
        }
    }
}

TEST(Dispatch, GatedMessagesWorkWithControl) {
    for (const auto& [what, message] : gatedMessages()) {
        SCOPED_TRACE(what);
        InSession h;
        h.intercom->current = {someId, TalkDirection::fromMac};  // a running exchange does not block
        h.link->deliver(message);
        // The sum is 1 for either kind of message: 1 + 0 for the click, 0 + 1 for the rest. A
        // message carried out twice would give 2.
        EXPECT_EQ(h.input->gestures() + h.input->pressed(), 1u);
    }
}

// These messages work with control switched off and Accessibility missing. Some still have a
// condition of their own, which the setup meets: files on for the offer, device 7 for the audio,
// sharing all for the display choice.
TEST(Dispatch, TheFirstGroupWorksWhateverTheSwitches) {
    InSession h;
    h.sharing->setAllowed(false);
    h.desktop.trusted = false;
    h.sharing->setFiles(true);
    h.sharing->setMicDevice(7);
    h.sharing->setSharingAll(true);
    h.link->sent.clear();

    h.link->deliver(msg::ping{41});
    ASSERT_EQ(h.replies<msg::pong>().size(), 1u);
    EXPECT_EQ(h.replies<msg::pong>().front().value, 41u);
    // Ending the pause makes the first capture, and the change to sharp replaces it with a second.
    h.link->deliver(msg::paused{false});
    EXPECT_EQ(h.captures.size(), 1u);
    h.link->deliver(msg::quality{Quality::sharp});
    EXPECT_EQ(h.captures.size(), 2u);
    h.link->deliver(msg::select{2});
    EXPECT_EQ(h.sharing->display(), 2u);
    h.link->deliver(msg::follow{true});
    EXPECT_TRUE(h.sharing->follow());
    // An accepted offer is answered at once with a received message, before any chunk has come.
    h.link->deliver(msg::offer{someId, "a.txt", 3});
    EXPECT_EQ(h.replies<msg::received>().size(), 1u);
    h.link->deliver(msg::audio{{1, 2, 3}});
    EXPECT_EQ(h.player->played.size(), 1u);
    h.link->deliver(msg::intercomVoice{someId, {4}});
    EXPECT_EQ(h.intercom->voices.size(), 1u);
    // Mac audio was not allowed in this setup, so the answer is a notice. That too shows that the
    // message was handled and not dropped.
    h.link->deliver(msg::sound{true});
    EXPECT_EQ(h.notices(), std::vector<std::string>{std::string(text::enableAudio)});
}

TEST(Dispatch, SelectNeedsSharingAllAndAListedDisplay) {
    struct Case {
        bool sharingAll;
        std::uint32_t display;
        std::uint32_t shared;
    };
    // FakeDesktop lists displays 1 and 2, and 1 is shared at first. Display 2 is refused while
    // sharing all is off, 9 is refused because it is not listed, and 2 is accepted once both
    // conditions hold.
    for (const Case& c : {Case{false, 2, 1}, Case{true, 9, 1}, Case{true, 2, 2}}) {
        SCOPED_TRACE(c.display);
        InSession h;
        h.sharing->setSharingAll(c.sharingAll);
        // A picture must be running, or a change of display would have no capture to restart and
        // the count below would prove nothing.
        h.link->deliver(msg::paused{false});
        const std::size_t captures = h.captures.size();
        h.link->deliver(msg::select{c.display});
        EXPECT_EQ(h.sharing->display(), c.shared);
        // A refused choice leaves the running capture alone; an accepted one adds exactly one new
        // capture.
        EXPECT_EQ(h.captures.size(), captures + (c.shared != 1 ? 1 : 0));
    }
}

TEST(Dispatch, PictureChoicesRestartTheCaptureOnlyWhenTheyChange) {
    InSession h;
    h.link->deliver(msg::paused{false});
    // The loop is drained before starts is read, so the check does not depend on the capture
    // starting inside deliver().
    h.loop.drain();
    ASSERT_EQ(h.captures.size(), 1u);
    EXPECT_EQ(h.capture()->starts, (std::vector<FakeCapture::Start>{{1, Quality::balanced, false, true}}));
    // Balanced is already the quality in use, as the recorded start shows, so the capture count
    // stays at 1.
    h.link->deliver(msg::quality{Quality::balanced});
    EXPECT_EQ(h.captures.size(), 1u);
    // The first fallback turns video off and restarts the capture, taking the count from 1 to 2.
    // The second changes nothing, so it must not restart again.
    h.link->deliver(msg::jpegFallback{});
    h.link->deliver(msg::jpegFallback{});
    h.loop.drain();
    ASSERT_EQ(h.captures.size(), 2u);
    EXPECT_EQ(h.capture()->starts.front().useVideo, false);
    // The replaced capture is stopped exactly once; otherwise two captures would run side by side.
    EXPECT_EQ(h.captures.front()->stops, 1);
    h.link->deliver(msg::frameSeen{});
    EXPECT_EQ(h.capture()->acknowledged, 1);
    // A pause lets the pointer go, so no button stays held while the device sees no picture, and
    // stops the current capture without making another.
    h.link->deliver(msg::paused{true});
    EXPECT_EQ(h.input->pointers.back().action, PointerAction::up);
    EXPECT_EQ(h.capture()->stops, 1);
    EXPECT_EQ(h.captures.size(), 2u);
}

TEST(Dispatch, SoundFollowsTheMacAudioSwitch) {
    // With Mac audio off the request ends in a notice and a capture without sound; with it on
    // there is no notice and the capture carries sound.
    for (bool audioAllowed : {false, true}) {
        SCOPED_TRACE(audioAllowed);
        InSession h;
        h.sharing->setAudioAllowed(audioAllowed);
        h.link->deliver(msg::paused{false});
        const std::size_t captures = h.captures.size();
        h.link->deliver(msg::sound{true});
        h.loop.drain();
        EXPECT_EQ(h.sharing->sound(), audioAllowed);
        EXPECT_EQ(h.captures.size(), captures + 1);  // restarted either way
        EXPECT_EQ(h.capture()->starts.back().sound, audioAllowed);
        EXPECT_EQ(h.notices().size(), audioAllowed ? 0u : 1u);
    }
    // The switch is on here, so the intercom exchange is what keeps sound off. Turning sound off
    // during the exchange leaves it off as well.
    InSession h;
    h.sharing->setAudioAllowed(true);
    h.intercom->current = {someId, TalkDirection::toMac};
    h.link->deliver(msg::sound{true});
    EXPECT_FALSE(h.sharing->sound());  // ignored during an intercom exchange
    h.link->deliver(msg::sound{false});
    EXPECT_FALSE(h.sharing->sound());
}

// Code 127 is the last one accepted and 128 is dropped, while 0 is a valid key. The modifier
// values 3 and 16 arrive as they were sent.
TEST(Dispatch, KeysAboveOneHundredTwentySevenAreIgnoredAndMasksPassUnchanged) {
    InSession h;
    h.link->deliver(msg::key{127, 3});
    h.link->deliver(msg::key{128, 0});
    h.link->deliver(msg::key{0, 16});
    EXPECT_EQ(h.input->keys, (std::vector<KeyStroke>{{127, 3}, {0, 16}}));
}

TEST(Dispatch, ScopedKeysReachOnlyTheNamedFrontmostApplication) {
    struct Case {
        std::optional<std::string> frontmost;
        std::string app;
        bool pressed;
    };
    // Equal names are not enough: an empty frontmost name and an empty requested name match as
    // strings, yet no key is pressed. An unknown frontmost application is treated as no match.
    const Case cases[] = {
        {"Files", "Files", true},
        {"Files", "Mail", false},
        {"", "", false},
        {std::nullopt, "Files", false},
        {"Files", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app);
        InSession h;
        h.desktop.frontmost = c.frontmost;
        h.link->deliver(msg::scopedKey{{5, 1}, c.app});
        EXPECT_EQ(h.input->keys.size(), c.pressed ? 1u : 0u);
    }
}

TEST(Dispatch, ActionsAnswerThroughTheSessionLink) {
    InSession h;
    // Copying needs the clipboard switch as well as remote control. While it is off the device
    // gets a notice and the action never reaches the input.
    h.link->deliver(msg::action{SystemAction::copyText});
    EXPECT_EQ(h.notices(), std::vector<std::string>{std::string(text::enableClipboard)});
    EXPECT_TRUE(h.input->actions.empty());
    h.sharing->setClipboard(true);
    // FakeInput calls the reply with this message inside action(), so the answer is on the link
    // when deliver() returns.
    h.input->actionReply = msg::clipboard{"copied"};
    h.link->deliver(msg::action{SystemAction::copyText});
    ASSERT_EQ(h.replies<msg::clipboard>().size(), 1u);
    EXPECT_EQ(h.replies<msg::clipboard>().front().text, "copied");
    // The 1 is the shared display, which is handed to the input along with the action.
    EXPECT_EQ(h.input->actions.back(), std::make_pair(SystemAction::copyText, 1u));
}

TEST(Dispatch, ProtectedEntryReportsWhetherTheFieldWasFilled) {
    // Both outcomes produce exactly one notice; the value that fill() returns decides which text
    // it carries.
    for (bool filled : {true, false}) {
        InSession h;
        h.input->fillSucceeds = filled;
        h.link->deliver(msg::protectedEntry{"pw", "Files"});
        EXPECT_EQ(h.notices(), std::vector<std::string>{std::string(filled ? text::filled : text::fillDeclined)});
    }
}

TEST(Dispatch, LaunchAnswersReachOnlyTheSessionThatAsked) {
    InSession h;
    h.link->deliver(msg::open{"org.example.Files"});
    ASSERT_EQ(h.input->opens.size(), 1u);
    EXPECT_EQ(h.input->opens.front().first, "org.example.Files");
    // FakeInput keeps the reply callback of an open request, so the test decides when the launch
    // finishes. Calling it here stands for a launch that failed during the session.
    h.input->opens.front().second(msg::notice{"The Mac couldn't open this app."});
    EXPECT_EQ(h.notices(), std::vector<std::string>{"The Mac couldn't open this app."});

    // An answer that comes after the session ended is not sent on the next session.
    h.link->deliver(msg::open{"org.example.Files"});
    h.sharing->endSession();
    // The same phone connects again, so the late answer could be misdirected if replies went to
    // the current session instead of the one that asked.
    auto next = h.session(h.phone);
    next->sent.clear();
    h.input->opens.back().second(msg::notice{"late"});
    EXPECT_TRUE(next->sent.empty());
    // notices() still reads the first link, whose single notice is the one from the first launch.
    EXPECT_EQ(h.notices().size(), 1u);
}

TEST(Dispatch, FollowModeReportsAtMostThirtyPositionsASecond) {
    InSession h;
    // The point (720, 450) on a display of 1440 by 900 gives 720/1440 = 0.5 and 450/900 = 0.5, the
    // position expected at the end.
    h.input->moveTo = PointerMove{{720, 450}, 0, 1};
    h.link->deliver(msg::paused{false});
    h.link->deliver(msg::follow{true});
    // Sixty rounds of 1/60 second make one virtual second with 120 pointer messages, far more than
    // the 30 positions allowed. FakeInput updates its last move for the move action but not for
    // aim.
    for (int i = 0; i < 60; ++i) {
        h.link->deliver(msg::pointer{PointerAction::move, 1, 1});
        h.link->deliver(msg::pointer{PointerAction::aim, 0.5, 0.5});
        h.loop.advance(1.0 / 60.0);
    }
    const auto positions = h.replies<msg::position>();
    EXPECT_LE(positions.size(), 30u);
    // The lower bound shows that the limit thins the positions out instead of silencing them.
    EXPECT_GE(positions.size(), 20u);
    EXPECT_EQ(positions.front(), (msg::position{0.5, 0.5}));
}

TEST(Dispatch, PositionsNeedFollowAPictureAndAMoveOnTheSharedDisplay) {
    struct Case {
        const char* what;
        bool follow;
        bool paused;
        PointerMove move;
    };
    // Each row breaks one condition. Display 1 is the shared one, so a move on 2 does not count,
    // and x = 1500 lies beyond the 1440 points of its width.
    const Case cases[] = {
        {"not following", false, false, {{720, 450}, 0, 1}},
        {"paused", true, true, {{720, 450}, 0, 1}},
        {"another display", true, false, {{720, 450}, 0, 2}},
        {"outside the display", true, false, {{1500, 450}, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InSession h;
        h.input->moveTo = c.move;
        h.link->deliver(msg::paused{c.paused});
        h.link->deliver(msg::follow{c.follow});
        // A full second passes first, so the limit on positions per second cannot be the reason
        // for the silence.
        h.loop.advance(1.0);
        h.link->deliver(msg::pointer{PointerAction::move, 1, 1});
        EXPECT_TRUE(h.replies<msg::position>().empty());
    }
}

TEST(Dispatch, IntercomRequestsAreRefusedWhileTheMicrophoneOrSoundIsInUse) {
    struct Case {
        const char* what;
        std::uint32_t mic;
        bool sound;
        bool busy;
        bool notice;
        bool requested;
    };
    // A routed microphone or Mac sound is refused with a notice, but a running exchange is refused
    // silently.
    const Case cases[] = {
        {"free", 0, false, false, false, true},
        {"microphone routed", 7, false, false, true, false},
        {"Mac sound on", 0, true, false, true, false},
        {"exchange running", 0, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InSession h;
        h.sharing->setAudioAllowed(true);
        h.sharing->setMicDevice(c.mic);
        if (c.sound) h.link->deliver(msg::sound{true});
        if (c.busy) h.intercom->current = {Uuid::random(), TalkDirection::fromMac};
        // Requests and messages caused by the setup are removed, so the counts below belong to the
        // one intercom message.
        h.intercom->requests.clear();
        h.link->sent.clear();
        const std::size_t releases = h.input->releases();
        h.link->deliver(msg::intercom{someId});
        EXPECT_EQ(h.notices().size(), c.notice ? 1u : 0u);
        EXPECT_EQ(h.intercom->requests.size(), c.requested ? 1u : 0u);
        // An accepted request also lets the pointer go once; a refused one leaves it as it was.
        EXPECT_EQ(h.input->releases(), releases + (c.requested ? 1 : 0));
    }
    InSession h;
    h.sharing->setMicDevice(7);
    // A message without an id is passed on even though the microphone is routed to device 7, a
    // state in which a request with an id is refused.
    h.link->deliver(msg::intercom{std::nullopt});
    EXPECT_EQ(h.intercom->requests, std::vector<std::optional<Uuid>>{std::nullopt});
}

TEST(Dispatch, MicrophoneAudioPlaysOnlyIntoAChosenDevice) {
    InSession h;
    // No device is chosen at first, so the samples are dropped; after the choice they are played
    // with 7 as their target.
    h.link->deliver(msg::audio{{1}});
    EXPECT_TRUE(h.player->played.empty());
    h.sharing->setMicDevice(7);
    h.link->deliver(msg::audio{{1}});
    ASSERT_EQ(h.player->played.size(), 1u);
    EXPECT_EQ(h.player->played.front().second, 7u);
}

TEST(Dispatch, FilesAreReceivedChunkByChunk) {
    InSession h;
    h.link->deliver(msg::offer{someId, "notes.txt", 10});
    EXPECT_EQ(h.replies<msg::transferFailed>().front().text, text::filesOff);
    h.sharing->setFiles(true);
    h.link->sent.clear();
    h.link->deliver(msg::offer{someId, "notes.txt", 10});
    ASSERT_EQ(h.filesGone.size(), 1u);
    // This copy of the shared flag stays readable after the file itself has been destroyed.
    auto gone = h.filesGone.front();
    h.link->deliver(msg::chunk{Uuid::random(), Bytes(4, 1)});  // another transfer's: ignored
    h.link->deliver(msg::chunk{someId, Bytes(4, 1)});
    h.link->deliver(msg::chunk{someId, Bytes(6, 1)});
    // Each answer carries the total so far: 0 on acceptance, 4 after the first chunk, 4 + 6 = 10
    // after the second. The foreign chunk got no answer.
    EXPECT_EQ(h.replies<msg::received>(),
              (std::vector<msg::received>{{someId, 0}, {someId, 4}, {someId, 10}}));
    EXPECT_TRUE(*gone);  // complete: let go
    // The transfer ended when it reached 10 bytes, so an extra chunk finds no file and is not
    // answered, not even with a failure.
    h.link->deliver(msg::chunk{someId, Bytes(1, 1)});
    EXPECT_EQ(h.replies<msg::received>().size(), 3u);
}

TEST(Dispatch, FileFailuresAreReportedOnce) {
    InSession h;
    h.sharing->setFiles(true);
    h.link->deliver(msg::offer{someId, "a", 4});
    // Five bytes exceed the offered 4, so FakeFile throws and the transfer fails. The next chunk
    // would fit, but the transfer is gone, so no second failure is sent.
    h.link->deliver(msg::chunk{someId, Bytes(5, 1)});
    h.link->deliver(msg::chunk{someId, Bytes(1, 1)});
    EXPECT_EQ(h.replies<msg::transferFailed>(),
              (std::vector<msg::transferFailed>{{someId, std::string(text::saveFileFailed)}}));
    h.fileFails = true;
    // Making the file fails here, which is reported with a different text from a failure while
    // saving.
    h.link->deliver(msg::offer{someId, "b", 0});
    EXPECT_EQ(h.replies<msg::transferFailed>().back().text, text::cannotReceive);
}

TEST(Dispatch, ASecondOfferOrACancelDropsTheTransferSilently) {
    InSession h;
    h.sharing->setFiles(true);
    h.link->deliver(msg::offer{someId, "a", 4});
    auto first = h.filesGone.back();
    const Uuid second = Uuid::random();
    // A new offer replaces the unfinished one. The flag of the first file shows that it was
    // released, and no failure is sent for it.
    h.link->deliver(msg::offer{second, "b", 4});
    EXPECT_TRUE(*first);
    auto secondGone = h.filesGone.back();
    // The id belongs to the replaced transfer, so this late cancel must leave the second one
    // running.
    h.link->deliver(msg::cancelTransfer{someId});
    EXPECT_FALSE(*secondGone);
    h.link->deliver(msg::cancelTransfer{second});
    EXPECT_TRUE(*secondGone);
    EXPECT_TRUE(h.replies<msg::transferFailed>().empty());
    // The two answers are the zero counts that accepted the two offers.
    EXPECT_EQ(h.replies<msg::received>().size(), 2u);
}

TEST(Dispatch, MessagesTheHostOnlySendsOrThatStartSessionsAreIgnored) {
    const std::vector<Message> ignored = {
        msg::snapshot{}, msg::notice{"x"}, msg::grant{}, msg::position{}, msg::apps{},
        msg::menu{}, msg::clipboard{"x"}, msg::pong{1}, msg::received{someId, 1},
        msg::transferFailed{someId, "x"}, msg::captureError{"x"}, msg::hello{2},
        msg::pair{"Phone", "123456"}, msg::goodbye{"bye"},
    };
    for (const Message& message : ignored) {
        SCOPED_TRACE(caseName(message));
        // A new session for each message, so one that ended or changed the session could not hide
        // the effect of those after it.
        InSession h;
        h.link->deliver(message);
        EXPECT_TRUE(h.link->sent.empty());
        EXPECT_FALSE(h.link->closed);
        EXPECT_EQ(h.input->pointers.size(), 0u);
        // The session outlives even a goodbye, a second hello or a pairing request delivered at
        // this point.
        EXPECT_EQ(h.sharing->active(), h.phone);
    }
}

}  // namespace
}  // namespace tidewell::testing
