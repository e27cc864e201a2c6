// The owner's password dialog: the reason beside the field, one answer per question, and none
// once the question is withdrawn.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <optional>
#include <string>

#include "app/password_dialog.h"
#include "app_harness.h"

namespace tidewell::app::testing {
namespace {

// Takes the first visible top-level QDialog. Hidden ones are passed over, so a dialog that was
// closed but not yet deleted counts as none, which the check after withdraw() relies on.
QDialog* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
}

class PasswordDialogTest : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so without the X server application() is
    // not called and no widget is built.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("TIDEWELL_TEST_X11")) GTEST_SKIP() << "needs the test X server";
        application();
    }
};

TEST_F(PasswordDialogTest, AnswersWhatIsTypedOrNothingWhenCancelledOrWithdrawn) {
    constexpr const char* reason = "Send this computer’s microphone to Pad for up to two minutes.";
    PasswordDialog prompt;
    struct Case {
        const char* typed;
        bool verify;
        std::optional<std::string> answer;
    };
    for (const Case& c : {Case{"hunter2", true, "hunter2"}, Case{"hunter2", false, std::nullopt},
                          Case{"", true, std::nullopt}}) {
        // Two layers: the outer optional tells whether the callback ran, the inner one is the
        // answer it gave. A cancelled prompt leaves an engaged outer value holding nullopt, while
        // no answer at all leaves the outer one empty.
        std::optional<std::optional<std::string>> answered;
        prompt.ask(reason, "Password: ", [&](std::optional<std::string> password) { answered = password; });
        QDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        QStringList texts;
        for (auto* label : dialog->findChildren<QLabel*>()) texts << label->text();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(reason))) << texts.join(" | ").toStdString();
        auto* field = dialog->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        QTest::keyClicks(field, c.typed);
        // No events are processed between this and the next check, so the callback has to run
        // within accept() or reject() itself.
        c.verify ? dialog->accept() : dialog->reject();
        ASSERT_TRUE(answered.has_value()) << c.typed;
        EXPECT_EQ(*answered, c.answer) << c.typed << (c.verify ? " verified" : " cancelled");
    }

    bool answered = false;
    prompt.ask(reason, "Password: ", [&](std::optional<std::string>) { answered = true; });
    ASSERT_NE(openDialog(), nullptr);
    prompt.withdraw();
    // Runs the event loop for 20 ms, so that an answer posted for later would arrive and fail the
    // check below.
    QTest::qWait(20);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace tidewell::app::testing
