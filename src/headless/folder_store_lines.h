#pragma once
// The terminal's words for the controller's messages about the secret store when the host keeps
// its secrets in a folder of files (--secrets DIR): the controller's own texts send the user to
// the Keychain, which such a host never uses.
#include <optional>
#include <string>

namespace tidewell {

// The line for this message of the controller with the secrets in a folder; none when the
// message is not about the store.
std::optional<std::string> folderStoreLine(const std::string& message);

}  // namespace tidewell
