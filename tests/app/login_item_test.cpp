/*
 * Checks switching start at login on and off through real files: LoginItem writes or removes an
 * autostart entry, and the tests read that file back or plant one of their own. setEnabled gives
 * nullopt on success and a value on failure, while status is judged from what is on disk. The
 * fixture must redirect the configuration folder before anything asks for entryPath.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/login_item.h"

namespace tidewell::app {
namespace {

// Each test works in a configuration folder of its own, never the user's: ctest runs the tests
// as parallel processes, and a shared folder would let one test's blocker break another.
class LoginItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        // Stops the test unless the path follows the variable, since later steps overwrite and
        // delete what lies there.
        ASSERT_TRUE(LoginItem::entryPath().startsWith(config_.path()));
    }

    QTemporaryDir config_;

    // A file that can't be opened reads as an empty string, so a missing entry fails the text
    // checks.
    static QString entry() {
        QFile file(LoginItem::entryPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // WriteOnly truncates, so a second call replaces the first entry.
    static void writeEntry(const QByteArray& text) {
        QDir().mkpath(QFileInfo(LoginItem::entryPath()).path());
        QFile file(LoginItem::entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

TEST_F(LoginItemTest, EnablingWritesAnAutostartEntryAndDisablingRemovesIt) {
    LoginItem item("/opt/tidewell/bin/tidewell-host");
    EXPECT_EQ(item.status(), tidewell::LoginStatus::notRegistered);
    EXPECT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_EQ(item.status(), tidewell::LoginStatus::enabled);
    EXPECT_TRUE(entry().contains("Exec=\"/opt/tidewell/bin/tidewell-host\"\n"));
    EXPECT_TRUE(entry().startsWith("[Desktop Entry]\n"));
    EXPECT_EQ(item.setEnabled(false), std::nullopt);
    EXPECT_FALSE(QFile::exists(LoginItem::entryPath()));
    EXPECT_EQ(item.status(), tidewell::LoginStatus::notRegistered);
    // Turning off what is already off is no failure.
    EXPECT_EQ(item.setEnabled(false), std::nullopt);
}

TEST_F(LoginItemTest, AHiddenEntryCountsAsOff) {
    writeEntry("[Desktop Entry]\nType=Application\nExec=tidewell-host\nHidden=true\n");
    EXPECT_EQ(LoginItem("x").status(), tidewell::LoginStatus::notRegistered);
    writeEntry("[Desktop Entry]\nType=Application\nExec=tidewell-host\nHidden=false\n");
    // The entry's Exec differs from "x" and still counts as enabled: only Hidden changed between
    // the two checks.
    EXPECT_EQ(LoginItem("x").status(), tidewell::LoginStatus::enabled);
}

TEST_F(LoginItemTest, ProgramPathsAreQuotedSoTheDesktopRunsExactlyThatFile) {
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/home/a b/tidewell-host", "Exec=\"/home/a b/tidewell-host\""},
        {"/tmp/100%/host", "Exec=\"/tmp/100%%/host\""},
        {"/tmp/$HOME/host", "Exec=\"/tmp/\\\\$HOME/host\""},
        {"/tmp/q\"uote", "Exec=\"/tmp/q\\\\\"uote\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Every case reuses one entry file, so enabling again must replace the previous path.
        ASSERT_EQ(LoginItem(c.path).setEnabled(true), std::nullopt);
        EXPECT_TRUE(entry().contains(QString(c.exec) + "\n")) << entry().toStdString();
    }
}

TEST_F(LoginItemTest, AFailureIsReportedAndTheStatusStaysOff) {
    // A plain file where the autostart folder belongs: the entry cannot be written.
    const QString folder = QFileInfo(LoginItem::entryPath()).path();
    // Creates only the parent, leaving the folder's own name free for the blocker.
    QDir().mkpath(QFileInfo(folder).path());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LoginItem item("/usr/bin/tidewell-host");
    EXPECT_TRUE(item.setEnabled(true).has_value());
    EXPECT_EQ(item.status(), tidewell::LoginStatus::notRegistered);
    QFile::remove(folder);
}

}  // namespace
}  // namespace tidewell::app
