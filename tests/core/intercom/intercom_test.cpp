/*
 * Exercises the intercom from request through owner approval to listening or sending, and every
 * way it ends. Fakes stand in for the loop, owner prompt, microphone, devices and output, and the
 * loop's clock moves only when a test advances it. Replies and captured audio arrive through that
 * loop, so a test can stop or replace a request between an event and its delivery. Outcomes are
 * read from the channel, the issue text and the messages collected for the device.
 */
#include "core/intercom/intercom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_audio_devices.h"
#include "fakes/fake_audio_output.h"
#include "fakes/fake_loop.h"
#include "fakes/fake_microphone.h"
#include "fakes/fake_owner_authentication.h"
#include "core/sound/voice_format.h"

namespace tidewell::testing {
namespace {

constexpr AudioDeviceId speakers = 7;
constexpr AudioDeviceId headphones = 8;
constexpr AudioDeviceId nullSink = 9;
const std::string phone = "Anna’s iPhone";

// Each test gets a new fixture, with the speakers as default output and an owner prompt that
// approves unless the test sets another result.
class IntercomTest : public ::testing::Test {
protected:
    IntercomTest() {
        devices.add(speakers, "Speakers", SinkKind::physical, true);
        devices.add(headphones, "Headphones", SinkKind::physical);
        devices.add(nullSink, "Loopback", SinkKind::virtualDevice, false, true);
        auto fake = std::make_unique<FakeAudioOutput>();
        // The raw pointer has to be taken before the move, which leaves the local one null. The
        // intercom then owns the output, so this pointer is good only while the intercom lives.
        output = fake.get();
        intercom = Intercom::create({loop, owner, microphone, devices, std::move(fake)});
        intercom->update = [this] { ++updates; };
        intercom->send = [this](const Message& message) { sent.push_back(message); };
    }

    // Picks out the notice texts in sending order, so a comparison with one expected text also
    // catches a repeated notice.
    std::vector<std::string> notices() const {
        std::vector<std::string> texts;
        for (auto& message : sent) {
            if (auto* notice = std::get_if<msg::notice>(&message)) texts.push_back(notice->text);
        }
        return texts;
    }

    std::vector<msg::intercomVoice> voices() const {
        std::vector<msg::intercomVoice> out;
        for (auto& message : sent) {
            if (auto* voice = std::get_if<msg::intercomVoice>(&message)) out.push_back(*voice);
        }
        return out;
    }

    // A request, approved in direction and settled.
    void open(TalkDirection direction) {
        // The request must come first, since an approval without a waiting one does nothing, and
        // the drain delivers the owner's reply. A failed assertion here leaves only this helper,
        // not the test that called it.
        intercom->request(id);
        intercom->approve(direction, phone);
        loop.drain();
        ASSERT_EQ(intercom->channel(), (TalkChannel{id, direction}));
    }

    // Both parts matter: a channel without an id while an approval is still pending would not be
    // idle.
    bool idle() const { return !intercom->channel().id && !intercom->authorizing(); }

    // Members are destroyed in reverse order, so the loop outlives the owner and microphone fakes
    // built on it, and the intercom goes before all the fakes it was created with.
    FakeLoop loop;
    FakeOwnerAuthentication owner{loop};
    FakeMicrophone microphone{loop};
    FakeAudioDevices devices;
    FakeAudioOutput* output = nullptr;
    std::shared_ptr<Intercom> intercom;
    int updates = 0;
    std::vector<Message> sent;
    const Uuid id = Uuid::random();
    const Bytes chunk = voice::chunk(std::vector<float>(480, 0.1f));
};

TEST_F(IntercomTest, ARequestWithoutIdWhileIdleChangesNothing) {
    intercom->request(std::nullopt);
    // Longer than the 120-second limit, so a timer started by mistake would show up as an update
    // or a notice.
    loop.advance(200);
    EXPECT_TRUE(idle());
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(IntercomTest, ARequestWaitsAndPublishes) {
    intercom->request(id);
    EXPECT_EQ(intercom->channel(), (TalkChannel{id, TalkDirection::waiting}));
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(sent.empty());
}

TEST_F(IntercomTest, ASecondRequestReplacesTheWaitingOneSilently) {
    intercom->request(id);
    loop.advance(60);
    const Uuid second = Uuid::random();
    intercom->request(second);
    EXPECT_EQ(intercom->channel(), (TalkChannel{second, TalkDirection::waiting}));
    EXPECT_TRUE(sent.empty());

    // Only the second request's timer is left: it runs its full 120 seconds.
    loop.advance(119);
    EXPECT_EQ(intercom->channel().id, second);
    loop.advance(1);
    EXPECT_TRUE(idle());
    EXPECT_EQ(notices(), std::vector<std::string>{intercom_text::timedOut});
}

TEST_F(IntercomTest, ARequestWithoutIdCancelsSilently) {
    intercom->request(id);
    intercom->request(std::nullopt);
    EXPECT_TRUE(idle());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(intercom->issue(), "");
    // Runs past the limit to show that cancelling also removed the timer, which would otherwise
    // send a timeout notice.
    loop.advance(200);
    EXPECT_TRUE(sent.empty());
}

TEST_F(IntercomTest, BothDirectionButtonsPressedQuicklyAskOnce) {
    // No result means the prompt stays unanswered, so the later presses arrive while the first is
    // still authorizing.
    owner.result = std::nullopt;
    intercom->request(id);
    intercom->approve(TalkDirection::toMac, phone);
    EXPECT_TRUE(intercom->authorizing());
    intercom->approve(TalkDirection::fromMac, phone);
    intercom->approve(TalkDirection::toMac, phone);
    EXPECT_EQ(owner.reasons.size(), 1u);
}

TEST_F(IntercomTest, ApprovalIsOnlyForAWaitingRequestAndARealDirection) {
    intercom->approve(TalkDirection::toMac, phone);  // nothing requested
    intercom->request(id);
    intercom->approve(TalkDirection::waiting, phone);
    EXPECT_TRUE(owner.reasons.empty());
    EXPECT_FALSE(intercom->authorizing());
}

TEST_F(IntercomTest, ThePromptSaysWhatIsApprovedAndForWhom) {
    struct Case {
        TalkDirection direction;
        std::string reason;
    };
    for (const Case& c : std::vector<Case>{
             {TalkDirection::toMac, "Play sound on this computer from Anna’s iPhone for up to two minutes."},
             {TalkDirection::fromMac,
              "Send this computer’s microphone to Anna’s iPhone for up to two minutes."}}) {
        owner.reasons.clear();
        intercom->request(Uuid::random());
        intercom->approve(c.direction, phone);
        EXPECT_EQ(owner.reasons, std::vector<std::string>{c.reason});
        // Lets the approval land before the next round, whose new request then replaces the open
        // channel.
        loop.drain();
    }
}

TEST_F(IntercomTest, AFailedOrCancelledAuthenticationStopsWithTheReason) {
    // A failed check ends the request and tells the device why, whereas a check that is merely not
    // approved keeps the request waiting.
    owner.result = OwnerCheck::failed;
    intercom->request(id);
    intercom->approve(TalkDirection::toMac, phone);
    loop.drain();
    EXPECT_TRUE(idle());
    EXPECT_EQ(intercom->issue(), intercom_text::couldNotStart);
    EXPECT_EQ(notices(), std::vector<std::string>{intercom_text::couldNotStart});
}

TEST_F(IntercomTest, NoApprovalWithoutErrorLeavesTheRequestWaiting) {
    owner.result = OwnerCheck::notApproved;
    intercom->request(id);
    intercom->approve(TalkDirection::fromMac, phone);
    loop.drain();
    EXPECT_EQ(intercom->channel(), (TalkChannel{id, TalkDirection::waiting}));
    EXPECT_FALSE(intercom->authorizing());
    EXPECT_TRUE(sent.empty());
    // Microphone access is asked for after the owner approves, so a refusal must not bring up that
    // question.
    EXPECT_EQ(microphone.accessRequests, 0u);

    // The user can choose again.
    owner.result = OwnerCheck::approved;
    intercom->approve(TalkDirection::toMac, phone);
    loop.drain();
    EXPECT_EQ(intercom->channel(), (TalkChannel{id, TalkDirection::toMac}));
}

TEST_F(IntercomTest, TheLimitCountsFromTheRequestNotFromApproval) {
    intercom->request(id);
    loop.advance(30);
    intercom->approve(TalkDirection::toMac, phone);
    loop.drain();
    ASSERT_EQ(intercom->channel(), (TalkChannel{id, TalkDirection::toMac}));
    // 30 + 89.9 = 119.9 seconds since the request, just inside the limit; the next 0.1 reaches
    // 120. Counted from the approval, 30 seconds would still be left.
    loop.advance(89.9);
    EXPECT_EQ(intercom->channel().direction, TalkDirection::toMac);
    loop.advance(0.1);
    EXPECT_TRUE(idle());
    EXPECT_EQ(notices(), std::vector<std::string>{intercom_text::timedOut});
    EXPECT_EQ(intercom->issue(), intercom_text::timedOut);
}

TEST_F(IntercomTest, ListeningNeedsASpeakerAsTheDefaultOutput) {
    struct Case {
        const char* what;
        AudioDeviceId defaultId;
        bool listens;
    };
    // Id 0 means no default output, and 99 matches none of the devices added by the fixture.
    // Physical headphones are accepted like speakers.
    for (const Case& c : std::vector<Case>{{"a virtual sink", nullSink, false},
                                           {"no default output", 0, false},
                                           {"a default that is gone", 99, false},
                                           {"headphones", headphones, true}}) {
        SCOPED_TRACE(c.what);
        sent.clear();
        devices.defaultId = c.defaultId;
        intercom->request(id);
        intercom->approve(TalkDirection::toMac, phone);
        loop.drain();
        if (c.listens) {
            EXPECT_EQ(intercom->channel(), (TalkChannel{id, TalkDirection::toMac}));
            EXPECT_TRUE(sent.empty());
        } else {
            EXPECT_TRUE(idle());
            EXPECT_EQ(notices(), std::vector<std::string>{intercom_text::noUsableOutput});
        }
        EXPECT_FALSE(intercom->authorizing());
    }
}

TEST_F(IntercomTest, ListeningPlaysTheDeviceVoiceOnTheOutputChosenAtApproval) {
    open(TalkDirection::toMac);
    intercom->receive(id, chunk);
    intercom->receive(id, chunk);
    // Two chunks but a single start: the output is opened once, on the device that was the default
    // at approval, and then reused.
    EXPECT_EQ(output->starts, std::vector<AudioDeviceId>{speakers});
    EXPECT_EQ(output->played.size(), 2u);
}

TEST_F(IntercomTest, AnOutputChangeEndsListeningAtTheNextChunk) {
    struct Case {
        const char* what;
        AudioDeviceId newDefault;
    };
    for (const Case& c : std::vector<Case>{{"other speakers", headphones}, {"a virtual sink", nullSink},
                                           {"none", 0}}) {
        SCOPED_TRACE(c.what);
        sent.clear();
        output->played.clear();
        devices.defaultId = speakers;
        open(TalkDirection::toMac);
        intercom->receive(id, chunk);
        // Changing the default raises no event here. The intercom compares the device when the
        // next chunk arrives, and that chunk is dropped, which is why only one has been played.
        devices.defaultId = c.newDefault;
        EXPECT_EQ(intercom->channel().direction, TalkDirection::toMac);  // nothing noticed yet
        intercom->receive(id, chunk);
        EXPECT_TRUE(idle());
        EXPECT_EQ(output->played.size(), 1u);
        EXPECT_EQ(notices(), std::vector<std::string>{intercom_text::outputChanged});
        EXPECT_FALSE(output->running());
    }
}

TEST_F(IntercomTest, VoiceForAnotherIdOrDirectionIsIgnored) {
    struct Case {
        const char* what;
        std::optional<TalkDirection> state;  // none: idle
        bool staleId;
    };
    for (const Case& c : std::vector<Case>{{"idle", std::nullopt, false},
                                           {"waiting", TalkDirection::waiting, false},
                                           {"sending", TalkDirection::fromMac, false},
                                           {"listening, stale id", TalkDirection::toMac, true}}) {
        SCOPED_TRACE(c.what);
        // Puts each row back to idle first; the messages are cleared after it so that they hold
        // just what the row causes.
        intercom->stop("");
        sent.clear();
        if (c.state == TalkDirection::waiting) intercom->request(id);
        if (c.state && *c.state != TalkDirection::waiting) open(*c.state);
        // Compared again after the chunk, since a foreign voice must neither be played nor alter
        // or end the current channel.
        const auto before = intercom->channel();
        intercom->receive(c.staleId ? Uuid::random() : id, chunk);
        EXPECT_TRUE(output->played.empty());
        EXPECT_EQ(intercom->channel(), before);
        EXPECT_TRUE(notices().empty());
    }
}

TEST_F(IntercomTest, StopWithATextWhileIdleChangesNothing) {
    open(TalkDirection::toMac);
    intercom->stop("first reason");
    sent.clear();
    const int updatesBefore = updates;
    intercom->stop("second reason");
    // The first reason stays visible: a later stop finds nothing to end and must not overwrite it
    // or publish again.
    EXPECT_EQ(intercom->issue(), "first reason");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(updates, updatesBefore);
}

TEST_F(IntercomTest, StopEndsEverythingAndTellsTheDeviceOnlyWithAReason) {
    struct Case {
        std::string reason;
        std::vector<std::string> notices;
    };
    for (const Case& c : std::vector<Case>{{"", {}}, {"Gone.", {"Gone."}}}) {
        sent.clear();
        open(TalkDirection::toMac);
        intercom->receive(id, chunk);
        ASSERT_TRUE(output->running());
        const int updatesBefore = updates;
        intercom->stop(c.reason);
        EXPECT_TRUE(idle());
        EXPECT_EQ(intercom->issue(), c.reason);
        // Ending the channel, the output and the timer together must publish one update, not one
        // for each part.
        EXPECT_EQ(updates, updatesBefore + 1);
        EXPECT_EQ(notices(), c.notices);
        EXPECT_FALSE(output->running());
        // A timer left behind could later end a newer request.
        EXPECT_EQ(loop.pendingTimers(), 0u);
    }
}

TEST_F(IntercomTest, RepliesForAStoppedOrReplacedRequestAreIgnored) {
    struct Case {
        const char* what;
        bool replace;  // a new request instead of a stop
    };
    for (const Case& c : std::vector<Case>{{"stopped", false}, {"replaced", true}}) {
        SCOPED_TRACE(c.what);
        // Keeps the prompt open, so that the stop or replacement happens before the owner answers.
        owner.result = std::nullopt;
        sent.clear();
        intercom->request(id);
        intercom->approve(TalkDirection::toMac, phone);
        const Uuid next = Uuid::random();
        if (c.replace) {
            intercom->request(next);
        } else {
            intercom->stop("");
        }
        EXPECT_FALSE(intercom->authorizing());
        // Both counts add up over the rows, 1 of 1 and then 2 of 2, so they stay equal only if
        // every prompt was withdrawn.
        EXPECT_EQ(owner.cancelled(), owner.reasons.size());  // the prompt was withdrawn

        // An approval that comes late belongs to the old request and must not open the channel for
        // the new one.
        owner.answer(OwnerCheck::approved);
        loop.drain();
        if (c.replace) {
            EXPECT_EQ(intercom->channel(), (TalkChannel{next, TalkDirection::waiting}));
        } else {
            EXPECT_TRUE(idle());
        }
        EXPECT_TRUE(sent.empty());
        intercom->stop("");
    }
}

// A late failure differs from a late approval in that it carries an error text, which must reach
// neither the issue nor the device.
TEST_F(IntercomTest, AFailureReplyForAWithdrawnPromptSaysNothing) {
    owner.result = std::nullopt;
    intercom->request(id);
    intercom->approve(TalkDirection::toMac, phone);
    intercom->stop("");
    owner.answer(OwnerCheck::failed);
    loop.drain();
    EXPECT_EQ(intercom->issue(), "");
    EXPECT_TRUE(sent.empty());
}

TEST_F(IntercomTest, TheTimeoutDuringTheOwnerPromptWithdrawsIt) {
    owner.result = std::nullopt;
    intercom->request(id);
    loop.advance(100);
    intercom->approve(TalkDirection::fromMac, phone);
    // 100 + 20 = 120 seconds since the request, so the limit runs out while the prompt is still
    // open.
    loop.advance(20);
    EXPECT_TRUE(idle());
    EXPECT_EQ(owner.cancelled(), 1u);
    owner.answer(OwnerCheck::approved);
    loop.drain();
    EXPECT_TRUE(idle());
    EXPECT_EQ(microphone.accessRequests, 0u);
    EXPECT_EQ(notices(), std::vector<std::string>{intercom_text::timedOut});
}

TEST_F(IntercomTest, SendingStreamsTheMicrophoneAsVoiceChunks) {
    open(TalkDirection::fromMac);
    ASSERT_EQ(microphone.runs.size(), 1u);
    // Keeps hold of the run so that its flags can be read directly; one approval must have created
    // exactly one.
    auto run = microphone.runs.back();
    EXPECT_TRUE(run->started);
    EXPECT_EQ(run->framesPerBuffer, Intercom::microphoneFrames);
    EXPECT_FALSE(intercom->authorizing());

    ASSERT_TRUE(run->deliver(std::vector<float>(1'024, 0.2f)));
    EXPECT_TRUE(voices().empty());  // converted on the capture thread, sent from the main one
    loop.drain();
    auto sentVoices = voices();
    ASSERT_EQ(sentVoices.size(), 1u);
    EXPECT_EQ(sentVoices[0].channel, id);
    // The tolerance accepts 1,984 to 2,112, so the test does not depend on the exact length that
    // the conversion yields.
    EXPECT_NEAR(static_cast<double>(sentVoices[0].samples.size()), 2'048, 64);
}

TEST_F(IntercomTest, ChunksConvertedBeforeAStopAreNotSent) {
    open(TalkDirection::fromMac);
    auto run = microphone.runs.back();
    ASSERT_TRUE(run->deliver(std::vector<float>(1'024, 0.2f)));
    // The converted chunk is already queued on the loop. The stop comes before the drain, so the
    // chunk has to be discarded on delivery rather than at capture.
    intercom->stop("");
    loop.drain();
    EXPECT_TRUE(voices().empty());
    EXPECT_TRUE(run->stopped);
    EXPECT_TRUE(run->destroyed);
}

TEST_F(IntercomTest, SendingFailuresStopWithTheirReasons) {
    struct Case {
        const char* what;
        bool access;
        CaptureFormat format;
        std::error_code startError;
        std::string reason;
    };
    const auto broken = std::make_error_code(std::errc::io_error);
    // Every row sets access, format and start error together, so nothing carries over from the row
    // before.
    for (const Case& c : std::vector<Case>{
             {"access denied", false, {48'000, 1}, {}, intercom_text::microphoneDenied},
             {"no usable format", true, {0, 0}, {}, intercom_text::couldNotStart},
             {"engine does not start", true, {48'000, 2}, broken, intercom_text::couldNotStart}}) {
        SCOPED_TRACE(c.what);
        sent.clear();
        microphone.access = c.access;
        microphone.format = c.format;
        microphone.startError = c.startError;
        intercom->request(id);
        intercom->approve(TalkDirection::fromMac, phone);
        loop.drain();
        EXPECT_TRUE(idle());
        EXPECT_EQ(notices(), std::vector<std::string>{c.reason});
        // Covers the runs of earlier rows as well, and passes without a check where a failure came
        // before any run was created.
        for (auto& run : microphone.runs) EXPECT_TRUE(run->destroyed);
    }
}

TEST_F(IntercomTest, MicrophoneAccessAnsweredAfterAStopIsIgnored) {
    // Leaves the access question open. Authorizing therefore covers two waits in this direction,
    // first the owner and then the microphone.
    microphone.access = std::nullopt;
    intercom->request(id);
    intercom->approve(TalkDirection::fromMac, phone);
    loop.drain();
    EXPECT_TRUE(intercom->authorizing());  // until the access question is answered
    intercom->stop("");
    microphone.answerAccess(true);
    loop.drain();
    EXPECT_TRUE(idle());
    // Access granted after the stop must not start a capture that no channel owns.
    EXPECT_TRUE(microphone.runs.empty());
}

TEST_F(IntercomTest, AnInputChangeEndsSendingOnlyForItsOwnIntercom) {
    open(TalkDirection::fromMac);
    ASSERT_TRUE(microphone.runs.back()->changeConfiguration());
    loop.drain();
    EXPECT_TRUE(idle());
    EXPECT_EQ(notices(), std::vector<std::string>{intercom_text::inputChanged});

    // A change reported just before the intercom was replaced does not end the new one.
    sent.clear();
    open(TalkDirection::fromMac);
    // The report is queued but not yet delivered when the new request replaces the channel, so the
    // drain hands over a stale change that has to be ignored.
    ASSERT_TRUE(microphone.runs.back()->changeConfiguration());
    const Uuid next = Uuid::random();
    intercom->request(next);
    loop.drain();
    EXPECT_EQ(intercom->channel(), (TalkChannel{next, TalkDirection::waiting}));
    EXPECT_TRUE(sent.empty());
}

TEST_F(IntercomTest, TheTimeoutAlsoEndsSending) {
    open(TalkDirection::fromMac);
    auto run = microphone.runs.back();
    // The clock has not moved since the request, so advancing by the full lifetime reaches the
    // limit exactly.
    loop.advance(Intercom::lifetime);
    EXPECT_TRUE(idle());
    EXPECT_TRUE(run->stopped);
    EXPECT_EQ(notices(), std::vector<std::string>{intercom_text::timedOut});
}

TEST_F(IntercomTest, ObserversHearOfEveryChange) {
    owner.result = std::nullopt;
    std::vector<std::pair<bool, bool>> seen;  // (has id, authorizing)
    // Reads the state from inside the callback, which shows that it is already updated when
    // observers are told.
    intercom->changed = [&] {
        seen.emplace_back(intercom->channel().id.has_value(), intercom->authorizing());
    };
    intercom->request(id);
    intercom->approve(TalkDirection::toMac, phone);
    owner.answer(OwnerCheck::approved);
    loop.drain();
    // Must stop the test when nothing was seen, since front and back on an empty vector are
    // undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_pair(true, false));
    // Looks for the authorizing state anywhere in the list, so the number and order of the
    // notifications in between stay free.
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair(true, true)), seen.end());
    EXPECT_EQ(seen.back(), std::make_pair(true, false));
    EXPECT_EQ(intercom->channel().direction, TalkDirection::toMac);
}

}  // namespace
}  // namespace tidewell::testing
