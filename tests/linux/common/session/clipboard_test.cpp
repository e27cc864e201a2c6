// The clipboard seam on a real X server: the change count and the mark for clipboard managers.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include <cstdlib>

#include "linux/common/session/qt_clipboard.h"

namespace tidewell::common {
namespace {

// Checks QtClipboard's change count and secret mark through Qt's own clipboard. The suite sets up
// one QGuiApplication, and only if an X server is announced; while this pointer is null, each test
// is skipped. Tests act, call settle() to let X events in, and then compare counts.
QGuiApplication* application = nullptr;

class QtClipboardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (application || !std::getenv("TIDEWELL_TEST_X11")) return;
        // QGuiApplication refers to argc and argv for its whole life, so they are static rather
        // than local.
        static int argc = 1;
        static char name[] = "clipboard_test";
        static char* argv[] = {name, nullptr};
        // The platform is read when the application is constructed, so it has to be set first.
        qputenv("QT_QPA_PLATFORM", "xcb");
        application = new QGuiApplication(argc, argv);
    }
    void SetUp() override {
        if (!application) GTEST_SKIP() << "no X server (TIDEWELL_TEST_X11 unset)";
    }
    // Lets the X server's selection events arrive.
    static void settle() {
        // Twenty turns with a 5 ms sleep give the server at least 100 ms in all.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    }
};

TEST_F(QtClipboardTest, ASecretIsMarkedAndCountedOnce) {
    QtClipboard clipboard;
    const std::int64_t start = clipboard.changeCount();
    ASSERT_TRUE(clipboard.putSecret("tidewell:2:abc"));
    EXPECT_EQ(clipboard.changeCount(), start + 1);
    settle();
    EXPECT_EQ(clipboard.changeCount(), start + 1);  // its own change signal is not a second change
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "tidewell:2:abc");
    EXPECT_EQ(data->data(QtClipboard::secretHint), "secret");
}

TEST_F(QtClipboardTest, OtherCopiesAndClearingMoveTheCount) {
    QtClipboard clipboard;
    ASSERT_TRUE(clipboard.putSecret("code"));
    // Late signals from putSecret are let in first, so they are not credited to the copy below.
    settle();
    const std::int64_t afterCode = clipboard.changeCount();
    QGuiApplication::clipboard()->setText("shopping list");
    settle();
    EXPECT_GT(clipboard.changeCount(), afterCode);
    const std::int64_t afterOther = clipboard.changeCount();
    clipboard.clear();
    settle();
    EXPECT_GT(clipboard.changeCount(), afterOther);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

}  // namespace
}  // namespace tidewell::common
