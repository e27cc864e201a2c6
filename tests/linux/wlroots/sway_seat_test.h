#pragma once
// A test fixture on the sway test desktop's seat: a main-loop connection of the test's own and
// the input globals bound on it, as the backend opens them. Skips without the desktop.
#include <gtest/gtest.h>

#include <memory>

#include "linux/wlroots/input/input_globals.h"
#include "linux/wlroots/input/main_loop_connection.h"
#include "linux/wlroots/sway_desktop.h"
#include "support/qt_events.h"

namespace tidewell::testing {

class SwaySeatTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!swayRuns()) GTEST_SKIP() << "no sway test desktop (TIDEWELL_TEST_SWAY unset)";
        application();
        connection = wlroots::MainLoopConnection::open(swaySocket());
        ASSERT_TRUE(connection);
        globals = std::make_unique<wlroots::InputGlobals>(connection->display());
    }

    std::unique_ptr<wlroots::MainLoopConnection> connection;
    std::unique_ptr<wlroots::InputGlobals> globals;
};

}  // namespace tidewell::testing
