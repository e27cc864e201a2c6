/*
 * Runs one voice link at a time, from the device's request through the owner's approval to sound
 * in one direction. A request waits in channel_ under its id; approve() asks the owner, and for
 * the microphone the system as well, before the channel gets its direction. Answers, voice chunks
 * and device changes come back later, so they are checked against the current approval or channel
 * id and dropped when stale. Every ending but destruction goes through stop(), which clears the
 * shared state before it tells anyone.
 */
#include "core/intercom/intercom.h"

#include <utility>

#include "core/sound/voice_converter.h"

namespace tidewell {

// One pending owner approval ("the authentication context"): replies that arrive for an approval
// that is no longer the current one are ignored.
struct Intercom::Approval {
    Uuid id;
    TalkDirection direction = TalkDirection::waiting;
    std::unique_ptr<OwnerPrompt> prompt;
};

namespace {

std::string reasonText(TalkDirection direction, const std::string& device) {
    const char* start = direction == TalkDirection::fromMac ? "Send this computer’s microphone to"
                                                            : "Play sound on this computer from";
    return std::string(start) + " " + device + " for up to two minutes.";
}

}  // namespace

std::shared_ptr<Intercom> Intercom::create(IntercomPlatform platform) {
    return std::make_shared<Intercom>(std::move(platform));
}

Intercom::Intercom(IntercomPlatform platform)
    : loop_(platform.loop),
      owner_(platform.owner),
      microphone_(platform.microphone),
      devices_(platform.devices),
      player_(SoundPlayer::create(platform.loop, std::move(platform.speakers))) {}

Intercom::~Intercom() {
    // Stops just the capture and calls no one back; callbacks still queued hold weak pointers,
    // which no longer lock.
    if (engine_) engine_->stop();
}

void Intercom::request(const std::optional<Uuid>& id) {
    // A new request replaces the current one, even a running link, and without an id this alone is
    // the cancel.
    stop("");
    if (!id) return;
    // stop() returns early when idle and leaves the last issue in place, so it is cleared here.
    issue_.clear();
    setChannel({*id, TalkDirection::waiting});
    if (update) update();
    // Counts from the request and is not cancelled by approval: it also ends a running intercom.
    timer_ = loop_.after(lifetime, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->stop(intercom_text::timedOut);
    });
}

void Intercom::approve(TalkDirection direction, const std::string& device) {
    // One prompt at a time, and just for a request still waiting; a running link can't change
    // direction.
    if (!channel_.id || channel_.direction != TalkDirection::waiting || authorizing_ ||
        direction == TalkDirection::waiting) {
        return;
    }
    auto approval = std::make_shared<Approval>();
    approval->id = *channel_.id;
    approval->direction = direction;
    // Made current before the owner is asked, because the answer is compared with it.
    approval_ = approval;
    setAuthorizing(true);

    std::weak_ptr<Intercom> weak = weak_from_this();
    // The approval owns the prompt, so a callback holding the approval strongly could keep both
    // alive after stop() lets go.
    std::weak_ptr<Approval> asked = approval;
    approval->prompt = owner_.evaluate(reasonText(direction, device), [weak, asked](OwnerCheck result) {
        auto self = weak.lock();
        auto current = asked.lock();
        // A withdrawn approval was cleared by stop(), which already settled everything.
        if (self && current) self->resumeApproval(current, result);
    });
}

void Intercom::resumeApproval(const std::shared_ptr<Approval>& approval, OwnerCheck result) {
    if (result == OwnerCheck::failed) {
        // A late failure of a replaced approval must not end the newer request.
        if (approval_ == approval) stop(intercom_text::couldNotStart);
        finishApproval(approval);
        return;
    }
    if (approval_ != approval || channel_.id != approval->id || result != OwnerCheck::approved) {
        finishApproval(approval);  // no approval and no error: the request keeps waiting
        return;
    }
    if (approval->direction == TalkDirection::toMac) {
        if (auto out = currentOutput()) {
            // The output is fixed at approval; receive() compares it with the current one for each
            // chunk.
            output_ = out;
            setChannel({approval->id, TalkDirection::toMac});
            if (update) update();
        } else {
            stop(intercom_text::noUsableOutput);
        }
        finishApproval(approval);
        return;
    }
    std::weak_ptr<Intercom> weak = weak_from_this();
    std::weak_ptr<Approval> asked = approval;
    // The approval stays current while the system asks, so authorizing() remains true and a second
    // approve() is refused.
    microphone_.requestAccess([weak, asked](bool granted) {
        auto self = weak.lock();
        auto current = asked.lock();
        if (self && current) self->resumeMicrophone(current, granted);
    });
}

void Intercom::resumeMicrophone(const std::shared_ptr<Approval>& approval, bool granted) {
    if (approval_ == approval && channel_.id == approval->id) {
        if (!granted) {
            stop(intercom_text::microphoneDenied);
        } else if (!startInput(approval->id)) {
            // The channel becomes fromMac only after capture has started; on failure stop() also
            // removes an engine that startInput() had already stored.
            if (approval_ == approval) stop(intercom_text::couldNotStart);
        } else {
            setChannel({approval->id, TalkDirection::fromMac});
            if (update) update();
        }
    }
    finishApproval(approval);
}

void Intercom::finishApproval(const std::shared_ptr<Approval>& approval) {
    // A stale approval may not clear the one that replaced it.
    if (approval_ != approval) return;
    approval_.reset();
    setAuthorizing(false);
}

bool Intercom::startInput(const Uuid& id) {
    std::unique_ptr<MicrophoneCapture> engine = microphone_.capture();
    if (!engine) return false;
    std::shared_ptr<VoiceConverter> converter = VoiceConverter::create(engine->format());
    if (!converter) return false;

    // Runs on the capture thread: convert there, decide on the main thread.
    engine->tap(microphoneFrames, [converter, weak = weak_from_this(), loop = &loop_, id](
                                      const float* samples, std::size_t frames) {
        auto chunk = converter->convert(samples, frames);
        if (!chunk) return;
        // The Intercom is locked on the main thread only; a lock on the capture thread could hold
        // the last reference and run the destructor there. The id is checked there too, so chunks
        // queued before a stop are dropped.
        loop->post([weak, id, chunk = std::move(*chunk)]() mutable {
            auto self = weak.lock();
            if (!self || !self->channel_.accepts(id, TalkDirection::fromMac)) return;
            if (self->send) self->send(msg::intercomVoice{id, std::move(chunk)});
        });
    });

    engine_ = std::move(engine);
    // A true result from start() means failure.
    if (engine_->start()) return false;  // stays stored until stop() removes it

    // The token ties the watch to this capture: stop() drops it, so a change notice already queued
    // finds it gone and can't end a later link.
    auto observer = std::make_shared<bool>(true);
    configObserver_ = observer;
    engine_->onConfigurationChange([weak = weak_from_this(), watch = std::weak_ptr<bool>(observer),
                                    loop = &loop_, id] {
        loop->post([weak, watch, id] {
            if (!watch.lock()) return;  // cancelled by stop()
            auto self = weak.lock();
            if (self && self->channel_.id == id) self->stop(intercom_text::inputChanged);
        });
    });
    return true;
}

void Intercom::receive(const Uuid& id, const Bytes& data) {
    if (!channel_.accepts(id, TalkDirection::toMac)) return;
    if (!output_) return;
    // If playback was approved on device 5 and the default is now 7, or no usable output is left,
    // the link ends instead of moving the voice elsewhere.
    if (currentOutput() != output_) {
        stop(intercom_text::outputChanged);
        return;
    }
    player_->play(data, *output_);
}

std::optional<AudioDeviceId> Intercom::currentOutput() const {
    auto sink = devices_.defaultOutput();
    // Id 0 and sinks that aren't physical count as no output.
    if (!sink || sink->id == 0 || sink->kind != SinkKind::physical) return std::nullopt;
    return sink->id;
}

void Intercom::stop(const std::string& issue) {
    // Makes repeated calls harmless: a second stop neither replaces the issue nor sends another
    // notice.
    if (!channel_.id) return;
    // Cleared first, so a stop() reached again from the teardown below returns at once.
    channel_ = {};
    timer_.reset();
    approval_.reset();  // withdraws a prompt still on screen
    // Set directly rather than through setAuthorizing(), so the views hear of the change once, at
    // the end, when all state is settled.
    authorizing_ = false;
    configObserver_.reset();
    if (engine_) {
        engine_->stop();
        engine_.reset();
    }
    player_->reset();
    output_.reset();
    issue_ = issue;
    if (update) update();
    if (!issue.empty() && send) send(msg::notice{issue});
    notifyChanged();
}

void Intercom::setChannel(TalkChannel channel) {
    channel_ = std::move(channel);
    notifyChanged();
}

void Intercom::setAuthorizing(bool on) {
    // Views are told only of real changes.
    if (authorizing_ == on) return;
    authorizing_ = on;
    notifyChanged();
}

void Intercom::notifyChanged() {
    if (changed) changed();
}

}  // namespace tidewell
