#pragma once
// The owner's password asked on the terminal while the terminal host's command reader stands
// still: both read the same keyboard, and a password must never be taken for a command (nor a
// command for a password). The reader goes on once the question is answered or withdrawn.
#include <string>

#include "linux/common/auth/terminal_password_prompt.h"
#include "headless/line_reader.h"

namespace tidewell {

class PausedInputPrompt : public common::PasswordPrompt {
public:
    // reader must outlive the prompt; terminal is where the question is asked (the controlling
    // terminal by default).
    PausedInputPrompt(Loop& loop, LineReader& reader, std::string terminal = "/dev/tty")
        : terminal_(loop, std::move(terminal)), reader_(reader) {}
    ~PausedInputPrompt() override;

    void ask(const std::string& reason, const std::string& label, Answer answer) override;
    void withdraw() override;

private:
    common::TerminalPasswordPrompt terminal_;
    LineReader& reader_;
    bool open_ = false;
};

}  // namespace tidewell
