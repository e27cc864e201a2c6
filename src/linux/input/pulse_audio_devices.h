#pragma once
// PulseAudio's sinks (also served by PipeWire's pulse server). Asked afresh on each call, with
// a short wait; no server means no devices.
#include "platform/audio_device_list.h"

namespace tidewell::pulse {

class PulseAudioDevices : public AudioDeviceList {
public:
    std::vector<AudioDevice> devices() override;
};

}  // namespace tidewell::pulse
