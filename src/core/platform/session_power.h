#pragma once
// Locking the session and putting the display to sleep and back.
#include <optional>
#include <string>

namespace tidewell {

class SessionPower {
public:
    virtual ~SessionPower() = default;
    // Asks the session to lock; not awaited, nothing reported.
    virtual void lock() = 0;
    // Starts display sleep; on failure, the platform's own description of why.
    virtual std::optional<std::string> sleepDisplay() = 0;
    // Counts as local user activity: wakes the display and resets the idle timer.
    virtual void wakeDisplay() = 0;
};

}  // namespace tidewell
