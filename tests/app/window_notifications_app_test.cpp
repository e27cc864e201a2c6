// The whole window over a scripted port: what one change notification costs it in reads of the
// controller and in views told to re-evaluate.
#include <QSignalSpy>

#include "fake_window.h"

namespace tidewell::app::testing {
namespace {

class WindowNotifications : public FakeWindow {
protected:
    void prepare(FakeHostPort& port) override {
        port.now.state.sharing = true;
        port.now.state.invite = true;
        port.now.state.seconds = 120;
        port.now.pairingCode = "tidewell:2:e30=";
    }
};

TEST_F(WindowNotifications, ACountdownTickIsReadOnceAndReachesOnlyTheCountdown) {
    QSignalSpy tour(&shell_->tour(), &TourModel::changed);
    QSignalSpy settings(&shell_->model(), &HostModel::settingsChanged);
    QSignalSpy tray(&shell_->model(), &HostModel::trayChanged);
    QSignalSpy countdown(&shell_->model(), &HostModel::countdownChanged);
    port_.snapshots = 0;
    show([](HostSnapshot& s) { s.state.seconds = 119; });
    EXPECT_EQ(port_.snapshots, 1);
    EXPECT_EQ(countdown.count(), 1);
    EXPECT_EQ(item("expires")->property("text").toString(), "Expires in <font face=\"monospace\">119</font>s");
    EXPECT_EQ(tour.count(), 0);
    EXPECT_EQ(settings.count(), 0);
    EXPECT_EQ(tray.count(), 0);
}

// The walkthrough hears of what it shows, however the change arrived.
TEST_F(WindowNotifications, TheWalkthroughFollowsTheStateItShows) {
    shell_->tour().show(3);
    QSignalSpy tour(&shell_->tour(), &TourModel::changed);
    const QStringList before = shell_->tour().pairingLines();
    show([](HostSnapshot& s) { s.state.peers = 1; });
    EXPECT_EQ(tour.count(), 1);
    EXPECT_NE(shell_->tour().pairingLines(), before);
    EXPECT_TRUE(texts().contains("Start sharing"));
    // The dashboard's countdown is not on the sheet.
    show([](HostSnapshot& s) { s.state.seconds = 100; });
    EXPECT_EQ(tour.count(), 1);
}

}  // namespace
}  // namespace tidewell::app::testing
