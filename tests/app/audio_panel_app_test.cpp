#include <QQuickItem>
#include <algorithm>

#include "app_harness.h"
#include "fake_host_port.h"

namespace tidewell::app::testing {
namespace {

// The window over a port whose intercom and audio devices the test sets.
class AudioPanel : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("TIDEWELL_TEST_X11")) GTEST_SKIP() << "needs the test X server";
        application();
        reported().clear();
        settings_ = std::make_unique<QSettings>(dir_.filePath("settings.ini"), QSettings::IniFormat);
        settings_->setValue("hasSeenHostPermissionSetup", true);
        port_.now.state.sharing = true;
        port_.now.state.peers = 1;
        port_.devices = {{7, "BlackHole 2ch"}, {42, "BlackHole 16ch"}};
        shell_ = std::make_unique<Shell>(port_, *settings_, false, "/usr/bin/true");
        ASSERT_TRUE(shell_->show());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        // The audio panel sits low in the settings form: scroll it into view, and open the
        // phone-microphone group.
        findItem(*window(), "phoneMicGroup")->setProperty("expanded", true);
    }

    void TearDown() override {
        shell_.reset();
        EXPECT_TRUE(reported().isEmpty()) << reported().join("\n").toStdString();
    }

    QQuickWindow* window() { return shell_->window(); }

    void show(const std::function<void(HostSnapshot&)>& change) {
        change(port_.now);
        port_.changed();
        for (int i = 0; i < 5; ++i) QTest::qWait(20);
    }

    QImage capture(const QString& name) {
        // Scrolled to the bottom of the settings form, where the audio panel is.
        QQuickItem* form = findItem(*window(), "settingsForm");
        QQuickItem* flickable = form ? form->property("contentItem").value<QQuickItem*>() : nullptr;
        if (flickable)
            flickable->setProperty("contentY", std::max(0.0, flickable->property("contentHeight").toDouble() -
                                                                 flickable->height()));
        QTest::qWait(100);
        const QImage image = window()->grabWindow();
        QDir().mkpath(TIDEWELL_TEST_OUTPUT);
        image.save(QString(TIDEWELL_TEST_OUTPUT) + "/" + name + ".png");
        return image;
    }

    QStringList texts() { return visibleTexts(*window()); }

    bool enabledButton(const QString& text) {
        bool enabled = false;
        visit(window()->contentItem(), [&](QQuickItem* item) {
            if (item->isVisible() && item->property("text").toString() == text &&
                item->inherits("QQuickAbstractButton"))
                enabled = item->isEnabled();
        });
        return enabled;
    }

    QTemporaryDir dir_;
    std::unique_ptr<QSettings> settings_;
    FakeHostPort port_;
    std::unique_ptr<Shell> shell_;
};

TEST_F(AudioPanel, AWaitingRequestWithNoDeviceConnectedNamesAPairedDevice) {
    show([](HostSnapshot& s) { s.state.talk = {Uuid::random(), TalkDirection::waiting}; });
    capture("audio-waiting");
    EXPECT_TRUE(texts().contains(
        "paired device requested intercom. Remote control is paused. Choose one direction and verify on "
        "this Mac. The request expires after two minutes."));
    EXPECT_TRUE(enabledButton("Play on Mac speakers"));
    EXPECT_TRUE(enabledButton("Send Mac microphone"));
    EXPECT_FALSE(findItem(*window(), "virtualInput")->isEnabled());

    shell_->model().approveIntercom(true);
    EXPECT_EQ(port_.calls.back(), "approveIntercom toMac paired device");

    // While the owner check is on screen both directions wait.
    show([](HostSnapshot& s) { s.state.authorizing = true; });
    EXPECT_FALSE(enabledButton("Play on Mac speakers"));
    EXPECT_FALSE(enabledButton("Send Mac microphone"));
}

TEST_F(AudioPanel, ARunningIntercomShowsItsDirectionAndStops) {
    show([](HostSnapshot& s) {
        s.state.active = "Ana’s iPad";
        s.state.talk = {Uuid::random(), TalkDirection::fromMac};
    });
    capture("audio-running");
    EXPECT_TRUE(texts().contains("Mac microphone live to Ana’s iPad"));
    EXPECT_FALSE(texts().contains("Play on Mac speakers"));   // directions only while waiting
    EXPECT_TRUE(enabledButton("Stop intercom"));
    EXPECT_FALSE(findItem(*window(), "virtualInput")->isEnabled());
    shell_->model().stopIntercom();
    EXPECT_EQ(port_.calls.back(), "stopIntercom");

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
    port_.devices = {{7, "BlackHole 2ch"}};
    shell_->model().refreshAudioDevices();
    EXPECT_EQ(port_.calls.back(), "setMicDevice 0");
    EXPECT_EQ(shell_->model().inputIndex(), 0);
    // A device still present is kept.
    show([](HostSnapshot& s) { s.micDevice = 7; });
    port_.calls.clear();
    shell_->model().refreshAudioDevices();
    EXPECT_TRUE(port_.calls.empty());
}

TEST_F(AudioPanel, ClosingTheWindowStopsTheIntercom) {
    show([](HostSnapshot& s) { s.state.talk = {Uuid::random(), TalkDirection::toMac}; });
    port_.calls.clear();
    window()->close();
    QTest::qWait(50);
    EXPECT_NE(std::find(port_.calls.begin(), port_.calls.end(), "stopIntercom"), port_.calls.end());
}

}  // namespace
}  // namespace tidewell::app::testing
