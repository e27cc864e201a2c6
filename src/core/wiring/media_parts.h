#pragma once
// The real capture run, sound player and intercom behind the controller's faces. Each adapter
// forwards calls, and hands the real object's callbacks on to the face's, holding itself weakly.
#include <memory>

#include "capture/capture.h"
#include "intercom/intercom.h"
#include "sharing/parts.h"
#include "sound/sound_player.h"

namespace tidewell {

// A fresh Capture for every run, on the services shared by all runs.
CaptureRunFactory captureRuns(CaptureServices services);

class PlayerPart : public SoundOutput {
public:
    explicit PlayerPart(std::shared_ptr<SoundPlayer> player) : player_(std::move(player)) {}
    void play(const Bytes& samples, std::uint32_t device) override { player_->play(samples, device); }
    void reset() override { player_->reset(); }

private:
    std::shared_ptr<SoundPlayer> player_;
};

class IntercomPart : public IntercomControl, public std::enable_shared_from_this<IntercomPart> {
public:
    // Takes over the intercom's update and send callbacks; `changed` stays the views'.
    static std::shared_ptr<IntercomPart> create(std::shared_ptr<Intercom> intercom);

    TalkChannel channel() const override { return intercom_->channel(); }
    void request(const std::optional<Uuid>& id) override { intercom_->request(id); }
    void receive(const Uuid& id, const Bytes& samples) override { intercom_->receive(id, samples); }
    void stop(const std::string& issue) override { intercom_->stop(issue); }
    // The real one, for the views (approval, the audio panel).
    const std::shared_ptr<Intercom>& intercom() const { return intercom_; }

    explicit IntercomPart(std::shared_ptr<Intercom> intercom) : intercom_(std::move(intercom)) {}

private:
    std::shared_ptr<Intercom> intercom_;
};

}  // namespace tidewell
