#pragma once
// Keeps the computer from falling asleep on idle while a token is held; the display may still
// sleep. Real: a systemd-logind "idle:sleep" inhibitor lock (no-op without logind).
#include <memory>
#include <string>

namespace tidewell {

class SleepInhibitor {
public:
    // Held while the computer must stay awake; destroying it releases the lock.
    class Token {
    public:
        virtual ~Token() = default;
    };

    virtual ~SleepInhibitor() = default;
    // A held lock; a token that holds nothing when the system offers no such lock.
    virtual std::unique_ptr<Token> begin(const std::string& reason) = 0;
};

}  // namespace tidewell
