/*
 * Checks the intercom and microphone-device controls of the real window over a FakeHostPort. A
 * test changes the port's snapshot through show(), which notifies the views and lets the event
 * loop run, then reads the visible texts and the enabled state of controls. In the other direction
 * it calls the model or closes the window and looks at the calls the port recorded.
 */
#include <QQuickItem>
#include <algorithm>

#include "fake_window.h"

namespace tidewell::app::testing {
namespace {

// The window over a port whose intercom and audio devices the test sets.
class AudioPanel : public FakeWindow {
protected:
    // Runs before the window is first opened, so the panel starts with sharing on, one peer and
    // two devices. The map is ordered by id, which puts 7 before 42 in the input list.
    void prepare(FakeHostPort& port) override {
        port.now.state.sharing = true;
        port.now.state.peers = 1;
        port.devices = {{7, "BlackHole 2ch"}, {42, "BlackHole 16ch"}};
    }
    void SetUp() override {
        FakeWindow::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp. Without this
        // check the next line would use a window that was never opened.
        if (IsSkipped() || HasFatalFailure()) return;
        // Open the phone-microphone group.
        item("phoneMicGroup")->setProperty("expanded", true);
    }

    // Hides the base's capture so that the panel, low in the form, is in the picture.
    QImage capture(const QString& name) {
        scrollFormToEnd();
        return FakeWindow::capture(name);
    }

    // Returns false both for a disabled button and when no visible button has the text; with
    // several matches the last one visited decides.
    bool enabledButton(const QString& text) {
        bool enabled = false;
        visit(window()->contentItem(), [&](QQuickItem* item) {
            if (item->isVisible() && item->property("text").toString() == text &&
                item->inherits("QQuickAbstractButton"))
                enabled = item->isEnabled();
        });
        return enabled;
    }
};

TEST_F(AudioPanel, AWaitingRequestWithNoDeviceConnectedNamesAPairedDevice) {
    show([](HostSnapshot& s) { s.state.talk = {Uuid::random(), TalkDirection::waiting}; });
    capture("audio-waiting");
    EXPECT_TRUE(texts().contains(
        "paired device requested intercom. Remote control is paused. Choose one direction and verify on "
        "this computer. The request expires after two minutes."));
    EXPECT_TRUE(enabledButton("Play on computer speakers"));
    EXPECT_TRUE(enabledButton("Send computer microphone"));
    EXPECT_FALSE(findItem(*window(), "virtualInput")->isEnabled());

    // True chooses toMac, playing the device's sound here. No active name was set, so the call
    // carries the same "paired device" as the text above.
    shell_->model().approveIntercom(true);
    EXPECT_EQ(port_.calls.back(), "approveIntercom toMac paired device");

    // While the owner check is on screen both directions wait.
    show([](HostSnapshot& s) { s.state.authorizing = true; });
    EXPECT_FALSE(enabledButton("Play on computer speakers"));
    EXPECT_FALSE(enabledButton("Send computer microphone"));
}

TEST_F(AudioPanel, ARunningIntercomShowsItsDirectionAndStops) {
    show([](HostSnapshot& s) {
        s.state.active = "Ana’s iPad";
        s.state.talk = {Uuid::random(), TalkDirection::fromMac};
    });
    capture("audio-running");
    EXPECT_TRUE(texts().contains("Computer microphone live to Ana’s iPad"));
    EXPECT_FALSE(texts().contains("Play on computer speakers"));   // directions only while waiting
    EXPECT_TRUE(enabledButton("Stop intercom"));
    EXPECT_FALSE(findItem(*window(), "virtualInput")->isEnabled());
    shell_->model().stopIntercom();
    EXPECT_EQ(port_.calls.back(), "stopIntercom");

    // Only the direction changes and the talk's id stays, so the caption has to follow the
    // direction alone.
    show([](HostSnapshot& s) { s.state.talk.direction = TalkDirection::toMac; });
    EXPECT_TRUE(texts().contains("Listening to Ana’s iPad"));

    // It stopped with a reason: the caption shows it under the idle text.
    show([](HostSnapshot& s) {
        s.state.talk = {};
        s.state.issue = "Intercom timed out. Request it again in Voice.";
    });
    EXPECT_TRUE(texts().contains("Intercom timed out. Request it again in Voice."));
    EXPECT_TRUE(findItem(*window(), "virtualInput")->isEnabled());
}

TEST_F(AudioPanel, RefreshingAfterTheChosenDeviceWentAwaySwitchesToOff) {
    show([](HostSnapshot& s) { s.micDevice = 42; });
    EXPECT_EQ(shell_->model().inputIndex(), 2);   // Off, 2ch (7), 16ch (42)
    EXPECT_TRUE(texts().contains("BlackHole 16ch"));
    // The map is changed without a notification, so it is the refresh that has to discover the
    // loss of 42. The fake then stores device 0 and notifies, which brings the index back to 0,
    // the Off entry.
    port_.devices = {{7, "BlackHole 2ch"}};
    shell_->model().refreshAudioDevices();
    EXPECT_EQ(port_.calls.back(), "setMicDevice 0");
    EXPECT_EQ(shell_->model().inputIndex(), 0);
    // A device still present is kept.
    show([](HostSnapshot& s) { s.micDevice = 7; });
    // Starting from an empty record, any setMicDevice call for the device that is still there
    // would show up.
    port_.calls.clear();
    shell_->model().refreshAudioDevices();
    EXPECT_TRUE(port_.calls.empty());
}

TEST_F(AudioPanel, ClosingTheWindowStopsTheIntercom) {
    show([](HostSnapshot& s) { s.state.talk = {Uuid::random(), TalkDirection::toMac}; });
    port_.calls.clear();
    window()->close();
    QTest::qWait(50);
    // Searches the whole record rather than its last entry, since closing may cause other calls as
    // well.
    EXPECT_NE(std::find(port_.calls.begin(), port_.calls.end(), "stopIntercom"), port_.calls.end());
}

}  // namespace
}  // namespace tidewell::app::testing
