#include "app/password_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/qt_text.h"

namespace tidewell::app {
namespace {

// PAM's own question ("Password: ") without its trailing colon and space, as a field label.
QString fieldLabel(const std::string& label) {
    QString text = qtext(label).trimmed();
    if (text.endsWith(':')) text.chop(1);
    return text.isEmpty() ? QStringLiteral("Password") : text;
}

}  // namespace

PasswordDialog::~PasswordDialog() { withdraw(); }

void PasswordDialog::ask(const std::string& reason, const std::string& label, Answer answer) {
    withdraw();
    auto* dialog = new QDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Tidewell Host"));
    auto* layout = new QVBoxLayout(dialog);
    auto* why = new QLabel(qtext(reason), dialog);
    why->setWordWrap(true);
    layout->addWidget(why);
    auto* asks = new QLabel(fieldLabel(label), dialog);
    layout->addWidget(asks);
    auto* field = new QLineEdit(dialog);
    field->setEchoMode(QLineEdit::Password);
    field->setAccessibleName(fieldLabel(label));
    asks->setBuddy(field);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Verify"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    // One answer: the typed text on Verify, none on Cancel or closing. withdraw() disconnects
    // first, so a withdrawn question answers nothing.
    auto shared = std::make_shared<Answer>(std::move(answer));
    QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog, field, shared](int result) {
        if (open_ == dialog) open_.clear();
        std::optional<std::string> password;
        if (result == QDialog::Accepted && !field->text().isEmpty()) password = field->text().toStdString();
        field->clear();
        if (*shared) std::exchange(*shared, nullptr)(std::move(password));
    });
    open_ = dialog;
    dialog->open();
    field->setFocus();
}

void PasswordDialog::withdraw() {
    if (!open_) return;
    QDialog* dialog = open_;
    open_.clear();
    QObject::disconnect(dialog, &QDialog::finished, nullptr, nullptr);
    dialog->close();
}

}  // namespace tidewell::app
