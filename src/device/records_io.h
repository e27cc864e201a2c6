#pragma once
// The device's own files: the pairing code it is given and the granted record it keeps.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "device/device_link.h"
#include "core/protocol/records.h"

namespace tidewell::device {

// "tidewell:2:" + Base64(JSON of the invitation Endpoint). Throws std::runtime_error.
Endpoint decodePairingCode(std::string_view code);

// Writes the record as JSON, mode 0600, replacing any earlier file atomically.
void saveRecord(const std::string& path, const Endpoint& record);
Endpoint loadRecord(const std::string& path);

// Connects to the host a saved record names (its vpn address when useVPN is set, or `host`
// instead) and says so on standard error. Throws as loadRecord and DeviceLink::open do.
struct Connected {
    Endpoint record;
    std::unique_ptr<DeviceLink> link;
};
Connected connectToRecord(const std::string& path, const std::optional<std::string>& host);

}  // namespace tidewell::device
