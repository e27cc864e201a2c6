#pragma once
// A short one-way voice link between this computer and the device, asked for by the device and
// chosen and verified by the owner at the computer: fromMac sends the microphone to the device,
// toMac plays the device's voice on the speakers. It lasts at most 120 seconds from the request.
// Everything here runs on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/platform/audio_devices.h"
#include "core/platform/audio_output.h"
#include "core/platform/loop.h"
#include "core/platform/microphone.h"
#include "core/platform/owner_authentication.h"
#include "core/protocol/message.h"
#include "core/protocol/records.h"
#include "core/sharing/parts.h"
#include "core/sound/sound_player.h"

namespace tidewell {

// The platform pieces the intercom uses; all must outlive it.
struct IntercomPlatform {
    Loop& loop;
    OwnerAuthentication& owner;
    Microphone& microphone;
    AudioDevices& devices;
    std::unique_ptr<AudioOutput> speakers;  // becomes the intercom's own player
};

namespace intercom_text {
inline constexpr const char* timedOut = "Intercom timed out. Request it again in Voice.";
inline constexpr const char* couldNotStart =
    "Intercom couldn’t start. Check approval and the selected audio device.";
inline constexpr const char* microphoneDenied =
    "Allow Microphone for Tidewell Host in Privacy & Security on the Mac.";
inline constexpr const char* noUsableOutput =
    "Choose speakers or headphones as the Mac output and try again.";
inline constexpr const char* outputChanged = "Mac audio output changed. Start intercom again.";
inline constexpr const char* inputChanged = "Mac input changed. Start intercom again.";
}  // namespace intercom_text

class Intercom : public IntercomControl, public std::enable_shared_from_this<Intercom> {
public:
    static constexpr Loop::Seconds lifetime = 120;       // from the request, approved or not
    static constexpr std::size_t microphoneFrames = 1'024;  // wanted capture buffer length

    static std::shared_ptr<Intercom> create(IntercomPlatform platform);
    ~Intercom() override;

    // update (publish `channel`, a fresh snapshot) and send (one message to the device, if
    // connected) are the controller's; changed is the views'.
    std::function<void()> changed;                   // channel, authorizing or issue changed

    // Observable state.
    TalkChannel channel() const override { return channel_; }
    bool authorizing() const { return authorizing_; }  // an owner prompt is on screen
    const std::string& issue() const { return issue_; }  // the last stop reason

    // The device's `intercom` message: a new request with this id, or (none) a cancel.
    void request(const std::optional<Uuid>& id) override;
    // The owner picked a direction; device is the device's name shown in the prompt.
    void approve(TalkDirection direction, const std::string& device);
    // One voice chunk from the device.
    void receive(const Uuid& id, const Bytes& data) override;
    // Ends the intercom; a non-empty issue is shown and sent to the device as a notice.
    void stop(const std::string& issue) override;

    explicit Intercom(IntercomPlatform platform);  // use create()

private:
    struct Approval;

    bool startInput(const Uuid& id);
    std::optional<AudioDeviceId> currentOutput() const;
    void finishApproval(const std::shared_ptr<Approval>& approval);
    void resumeApproval(const std::shared_ptr<Approval>& approval, OwnerCheck result);
    void resumeMicrophone(const std::shared_ptr<Approval>& approval, bool granted);
    void setChannel(TalkChannel channel);
    void setAuthorizing(bool on);
    void notifyChanged();

    Loop& loop_;
    OwnerAuthentication& owner_;
    Microphone& microphone_;
    AudioDevices& devices_;

    TalkChannel channel_;
    bool authorizing_ = false;
    std::string issue_;
    std::shared_ptr<Approval> approval_;
    std::unique_ptr<MicrophoneCapture> engine_;
    std::shared_ptr<bool> configObserver_;  // alive while the change watch of engine_ counts
    std::unique_ptr<Timer> timer_;
    std::optional<AudioDeviceId> output_;
    std::shared_ptr<SoundPlayer> player_;
};

}  // namespace tidewell
