#pragma once
// One PAM conversation for the current user, run on a worker thread: pam_authenticate then
// pam_acct_mgmt, each question PAM asks handed to the main thread's PasswordPrompt.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "linux/common/auth/linux_owner_authentication.h"
#include "core/platform/owner_authentication.h"

namespace tidewell::common {

// Shared between the worker and the main thread; the handle's cancel() ends the wait for an answer.
struct PamExchange {
    std::mutex mutex;
    std::condition_variable answered;
    bool cancelled = false;
    bool asking = false;                       // a question is on screen
    std::optional<std::optional<std::string>> answer;  // set once the prompt answers
};

// Runs on the worker thread. ask(label) puts a question on screen (through the main thread);
// the answer arrives in exchange. Returns the outcome of the whole check.
OwnerCheck runPam(const PamSettings& settings, PamExchange& exchange,
                  const std::function<void(const std::string& label)>& ask);

// The name of the user running the host, or none.
std::optional<std::string> currentUser();

}  // namespace tidewell::common
