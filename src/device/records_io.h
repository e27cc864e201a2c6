#pragma once
// The device's own files: the pairing code it is given and the granted record it keeps.
#include <string>
#include <string_view>

#include "protocol/records.h"

namespace tidewell::device {

// "tidewell:2:" + Base64(JSON of the invitation Endpoint). Throws std::runtime_error.
Endpoint decodePairingCode(std::string_view code);

// Writes the record as JSON, mode 0600, replacing any earlier file atomically.
void saveRecord(const std::string& path, const Endpoint& record);
Endpoint loadRecord(const std::string& path);

}  // namespace tidewell::device
