/*
 * Hands out a copy of whatever devices the test last put in the public list.
 */
#pragma once
#include <vector>

#include "platform/audio_device_list.h"

namespace tidewell::testing {

class FakeAudioDeviceList : public AudioDeviceList {
public:
    std::vector<AudioDevice> list;
    std::vector<AudioDevice> devices() override { return list; }
};

}  // namespace tidewell::testing
