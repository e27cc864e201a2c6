#pragma once
// The sound server's output devices, for finding loopback devices that hand sound to other
// applications.
#include <cstdint>
#include <string>
#include <vector>

namespace tidewell {

struct AudioDevice {
    std::uint32_t id = 0;
    std::string name;
    // A virtual device that plays into a monitor other applications record (a null sink).
    bool nullSink = false;
    bool operator==(const AudioDevice&) const = default;
};

class AudioDeviceList {
public:
    virtual ~AudioDeviceList() = default;
    // Empty when the sound server does not answer.
    virtual std::vector<AudioDevice> devices() = 0;
};

}  // namespace tidewell
