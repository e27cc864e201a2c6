#include "linux/common/audio/pulse_audio.h"

#include "linux/common/audio/pulse_connection.h"
#include "linux/common/audio/pulse_devices.h"
#include "linux/common/audio/pulse_microphone.h"
#include "linux/common/audio/pulse_output.h"

namespace tidewell::common {

std::shared_ptr<PulseAudio> PulseAudio::connect(const std::string& applicationName) {
    auto connection = PulseConnection::open(applicationName);
    if (!connection) return nullptr;
    return std::make_shared<PulseAudio>(std::move(connection));
}

PulseAudio::PulseAudio(std::shared_ptr<PulseConnection> connection)
    : connection_(std::move(connection)) {}

std::shared_ptr<AudioDevices> PulseAudio::devices() {
    if (!devices_) devices_ = std::make_shared<PulseDevices>(connection_);
    return devices_;
}

std::unique_ptr<AudioOutput> PulseAudio::output(const std::string& streamName) {
    return std::make_unique<PulseOutput>(connection_, streamName);
}

std::shared_ptr<Microphone> PulseAudio::microphone(Loop& loop) {
    return std::make_shared<PulseMicrophone>(connection_, loop);
}

}  // namespace tidewell::common
