#pragma once
// The PulseAudio side of the sound seams (also served by PipeWire's pulse server): one client
// connection with its own thread, shared by the device list, the playback outputs and the
// microphone. Each object it makes keeps the connection alive.
#include <memory>
#include <string>

#include "core/platform/audio_devices.h"
#include "core/platform/audio_output.h"
#include "core/platform/loop.h"
#include "core/platform/microphone.h"

namespace tidewell::common {

class PulseConnection;

class PulseAudio {
public:
    // Connects to the user's sound server (PULSE_SERVER or the default). None when it does not
    // answer within a few seconds.
    static std::shared_ptr<PulseAudio> connect(const std::string& applicationName = "Tidewell Host");

    // The sinks and the default output, followed through the server's change events.
    std::shared_ptr<AudioDevices> devices();
    // A new playback stream in the voice format; not started.
    std::unique_ptr<AudioOutput> output(const std::string& streamName = "Tidewell voice");
    // The default source. Access is always granted: a PulseAudio client needs no permission.
    // loop must outlive it.
    std::shared_ptr<Microphone> microphone(Loop& loop);

    explicit PulseAudio(std::shared_ptr<PulseConnection> connection);  // use connect()

private:
    std::shared_ptr<PulseConnection> connection_;
    std::shared_ptr<AudioDevices> devices_;
};

}  // namespace tidewell::common
