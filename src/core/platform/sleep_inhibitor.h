#pragma once
// Keeps the computer from falling asleep on idle while a token is held; the display may still
// sleep, and a suspend the user asks for still happens. Real: a systemd-logind "idle" inhibitor
// lock.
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
    // A held lock; none when the system refused it or offers no such lock.
    virtual std::unique_ptr<Token> begin(const std::string& reason) = 0;
};

}  // namespace tidewell
