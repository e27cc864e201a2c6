#pragma once
// The password question on a terminal, for the headless host: the reason and PAM's label are
// written to the terminal, the answer is read with echo off on a worker thread, and an empty
// line or end of input counts as dismissed. While a question is open the terminal belongs to it.
#include <memory>
#include <optional>
#include <string>

#include "linux/common/auth/password_prompt.h"
#include "core/platform/loop.h"

namespace tidewell::common {

class TerminalPasswordPrompt : public PasswordPrompt {
public:
    // terminal: the device to ask on (the controlling terminal by default). loop must outlive it.
    explicit TerminalPasswordPrompt(Loop& loop, std::string terminal = "/dev/tty");
    ~TerminalPasswordPrompt() override;

    void ask(const std::string& reason, const std::string& label, Answer answer) override;
    void withdraw() override;

private:
    struct Question;
    Loop& loop_;
    std::string terminal_;
    std::shared_ptr<Question> open_;
};

}  // namespace tidewell::common
