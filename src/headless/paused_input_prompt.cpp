#include "headless/paused_input_prompt.h"

namespace tidewell {

PausedInputPrompt::~PausedInputPrompt() { withdraw(); }

void PausedInputPrompt::ask(const std::string& reason, const std::string& label, Answer answer) {
    withdraw();
    open_ = true;
    reader_.pause(true);
    // The terminal prompt answers on the loop, and never once withdrawn or gone, so this is the
    // open question's answer.
    terminal_.ask(reason, label, [this, answer = std::move(answer)](std::optional<std::string> password) {
        open_ = false;
        reader_.pause(false);
        answer(std::move(password));
    });
}

void PausedInputPrompt::withdraw() {
    if (!open_) return;
    open_ = false;
    terminal_.withdraw();
    reader_.pause(false);
}

}  // namespace tidewell
