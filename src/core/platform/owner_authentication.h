#pragma once
// Verifies that the person at the computer is its owner, showing why it is asked. Real: the
// desktop's polkit agent where one runs, otherwise PAM for the current user with a password
// dialog beside the reason text.
#include <functional>
#include <memory>
#include <string>

namespace tidewell {

enum class OwnerCheck {
    approved,     // the owner confirmed
    notApproved,  // no approval and no error: the request stays as it is
    failed,       // cancelled, wrong password, or no way to ask
};

// A question on screen. Withdrawing it (cancel() or destroying the handle) closes the prompt; its
// reply may then still arrive and must be ignored by the asker.
class OwnerPrompt {
public:
    virtual ~OwnerPrompt() = default;
    virtual void cancel() = 0;
};

class OwnerAuthentication {
public:
    virtual ~OwnerAuthentication() = default;
    // Shows reason and asks for the owner's approval. reply runs once on the main thread, never
    // inside this call.
    virtual std::unique_ptr<OwnerPrompt> evaluate(const std::string& reason,
                                                  std::function<void(OwnerCheck)> reply) = 0;
};

}  // namespace tidewell
