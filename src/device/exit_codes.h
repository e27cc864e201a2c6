#pragma once
// Exit codes of tidewell-device, one per way a run can end, so scripts can tell them apart.
#include "device/device_link.h"

namespace tidewell::device {

enum ExitCode : int {
    exitOk = 0,
    exitError = 1,        // bad input file, unwritable record, anything else
    exitUsage = 2,
    exitClosed = 3,       // the host ended the connection (goodbye or close)
    exitPinRefused = 4,   // the host's certificate does not carry the pinned key
    exitKeyRefused = 5,   // the host did not accept the challenge response
    exitUnreachable = 6,  // no TCP connection
    exitTls = 7,          // TLS failed otherwise
    exitProtocol = 8,     // the host sent bytes that are not packets
    exitTimeout = 9,      // pair: no grant in time
};

inline int exitCodeFor(DeviceError::Kind kind) {
    switch (kind) {
        case DeviceError::Kind::unreachable: return exitUnreachable;
        case DeviceError::Kind::pinRefused: return exitPinRefused;
        case DeviceError::Kind::tlsFailed: return exitTls;
        case DeviceError::Kind::keyRefused: return exitKeyRefused;
        case DeviceError::Kind::closed: return exitClosed;
        case DeviceError::Kind::protocol: return exitProtocol;
    }
    return exitError;
}

}  // namespace tidewell::device
