#pragma once
// The password question that PAM needs when no polkit agent can ask: the application shows it
// beside the reason text (a dialog in the desktop app, the terminal in the headless host).
#include <functional>
#include <optional>
#include <string>

namespace tidewell::common {

class PasswordPrompt {
public:
    // The typed password, or none when the person dismissed the question.
    using Answer = std::function<void(std::optional<std::string> password)>;

    virtual ~PasswordPrompt() = default;
    // Main thread. Shows reason (why it is asked) and label (PAM's own prompt, e.g. "Password: ")
    // and calls answer once, on the main thread, unless withdraw() comes first.
    virtual void ask(const std::string& reason, const std::string& label, Answer answer) = 0;
    // Main thread. Closes the question on screen; its answer is no longer wanted.
    virtual void withdraw() = 0;
};

}  // namespace tidewell::common
