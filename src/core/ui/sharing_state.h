#pragma once
// What the views read from the controller and its intercom, copied into plain values so that
// every rule is a function of this struct alone. The application fills it from the live
// controller on each change notification.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/protocol/records.h"

namespace tidewell {

struct SharingState {
    bool sharing = false;
    std::size_t peers = 0;                  // number of paired devices
    std::optional<std::string> active;      // name of the connected device
    std::optional<std::string> request;     // name of the device waiting for approval
    bool invite = false;                    // a pairing invitation is open
    std::int64_t seconds = 0;               // left before the invitation expires
    bool screenAccess = false;
    bool accessibility = false;
    bool allowed = false;                   // "Keyboard and pointer"
    std::string message;
    bool routeValid = false;                // the trimmed route passes Endpoint::validHost
    std::size_t screens = 0;                // number of displays
    TalkChannel talk;                       // the intercom's channel
    bool authorizing = false;               // an owner authentication is on screen
    std::string issue;                      // the intercom's last stop reason
    bool extraDisplayOffered = false;       // the desktop can add a virtual display
    bool extraDisplayOwn = false;           // ... by itself, not through a helper program
    bool extraDisplayAdded = false;         // ... and the one it added is there now
    // The desktop cannot keep the host's own windows out of the picture (a Wayland compositor
    // tells its clients nothing of where they are).
    bool ownWindowsInPicture = false;
    std::string screenIssue;                // why this desktop's screen cannot be read, where known
};

}  // namespace tidewell
