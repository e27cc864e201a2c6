#pragma once
// The owner's password asked in a small window of the application, beside the reason text, when
// no polkit agent runs to ask it. Only the dialog's own line holds the typed text.
#include <QPointer>

#include <memory>

#include "linux/common/auth/password_prompt.h"

class QDialog;

namespace tidewell::app {

class PasswordDialog : public common::PasswordPrompt {
public:
    PasswordDialog() = default;
    ~PasswordDialog() override;

    void ask(const std::string& reason, const std::string& label, Answer answer) override;
    void withdraw() override;

private:
    QPointer<QDialog> open_;
};

}  // namespace tidewell::app
