// The application's own windows as a native Wayland client of the sway test desktop: a Wayland
// window's id is the toolkit's own number, which no X server knows, so none is listed for the
// capture to hide or the input gate to guard, while the windows are shown.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRasterWindow>
#include <QTest>
#include <cstdlib>

#include "app/own_windows.h"

namespace tidewell::app::testing {
namespace {

TEST(OwnWindowsOnWayland, NoWindowIdIsListed) {
    const char* socket = std::getenv("TIDEWELL_TEST_SWAY_WAYLAND");
    if (!std::getenv("TIDEWELL_TEST_SWAY") || !socket) GTEST_SKIP() << "needs the sway test desktop (TIDEWELL_TEST_SWAY)";
    qputenv("QT_QPA_PLATFORM", "wayland");
    qputenv("WAYLAND_DISPLAY", socket);
    qunsetenv("DISPLAY");
    int argc = 1;
    char name[] = "own_windows_wayland_test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), "wayland");

    OwnWindows own;
    const auto list = own.list();
    QRasterWindow first;
    first.resize(200, 150);
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    QRasterWindow second;
    second.resize(120, 90);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    // Qt gives each a number of its own all the same.
    EXPECT_NE(first.winId(), 0u);
    EXPECT_TRUE(list().empty());
    second.close();
    QTest::qWait(50);
    EXPECT_TRUE(list().empty());
}

}  // namespace
}  // namespace tidewell::app::testing
