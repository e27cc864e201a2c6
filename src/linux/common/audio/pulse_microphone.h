#pragma once
// The default source as the microphone: a record stream of 32-bit floats at the source's own
// rate and channels, cut into buffers of the tapped length. A new default source, a change of
// its format, or its loss is the configuration change.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/common/audio/pulse_connection.h"
#include "core/platform/loop.h"
#include "core/platform/microphone.h"

namespace tidewell::common {

class PulseMicrophone : public Microphone {
public:
    PulseMicrophone(std::shared_ptr<PulseConnection> connection, Loop& loop);

    // A PulseAudio client needs no permission to record: always granted.
    void requestAccess(std::function<void(bool granted)> reply) override;
    std::unique_ptr<MicrophoneCapture> capture() override;

private:
    std::shared_ptr<PulseConnection> connection_;
    Loop& loop_;
};

class PulseCapture : public MicrophoneCapture {
public:
    // Reads which source is the default (or finds the named one) and its format now. Following
    // the default is what a named source does not do: only its loss or new format is a change.
    explicit PulseCapture(std::shared_ptr<PulseConnection> connection,
                          std::optional<std::string> source = std::nullopt);
    ~PulseCapture() override;

    CaptureFormat format() const override { return format_; }
    void tap(std::size_t framesPerBuffer, Buffer buffer) override;
    std::error_code start() override;
    void onConfigurationChange(std::function<void()> changed) override;
    void stop() override;

private:
    void onRead();                         // loop thread
    void onEvent(pa_subscription_event_type_t event, std::uint32_t index);  // loop thread
    void changedNow();                     // loop thread or lock held: fires the change once
    void stopLocked();

    std::shared_ptr<PulseConnection> connection_;
    bool followsDefault_ = true;
    std::string source_;               // the (default) source when the capture was made
    std::uint32_t sourceIndex_ = PA_INVALID_INDEX;
    CaptureFormat format_;
    std::size_t framesPerBuffer_ = 1'024;
    Buffer buffer_;
    std::function<void()> changed_;
    bool changeSeen_ = false;          // a change came before anyone listened
    bool started_ = false;
    pa_stream* stream_ = nullptr;
    int listener_ = 0;
    std::vector<float> gathered_;
    PendingOperations operations_;
};

}  // namespace tidewell::common
