#pragma once
// The window over a port whose state the test sets (an intercom, a pairing request, a sound
// problem), for the views' layout and drawing in states a loopback controller cannot reach.
#include <QDir>
#include <QQuickItem>

#include "app_harness.h"
#include "fake_host_port.h"

namespace tidewell::app::testing {

class FakeWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("TIDEWELL_TEST_X11")) GTEST_SKIP() << "needs the test X server";
        application();
        reported().clear();
        settings_ = std::make_unique<QSettings>(dir_.filePath("settings.ini"), QSettings::IniFormat);
        settings_->setValue("hasSeenHostPermissionSetup", true);
        prepare(port_);
        open();
    }

    // (Re)opens the window on the port's current state.
    void open() {
        shell_.reset();
        port_.forgetObservers();
        shell_ = std::make_unique<Shell>(port_, *settings_, true, "/usr/bin/true");
        ASSERT_TRUE(shell_->show());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        for (int i = 0; i < 5; ++i) QTest::qWait(20);
    }

    void TearDown() override {
        shell_.reset();
        EXPECT_TRUE(reported().isEmpty()) << reported().join("\n").toStdString();
    }

    // The port's state before the window first shows.
    virtual void prepare(FakeHostPort&) {}

    QQuickWindow* window() { return shell_->window(); }
    QQuickItem* item(const QString& name) { return findItem(*window(), name); }

    void show(const std::function<void(HostSnapshot&)>& change) {
        change(port_.now);
        port_.changed();
        for (int i = 0; i < 5; ++i) QTest::qWait(20);
    }

    // Scrolls the settings form so that its end is in view (the audio panel sits low in it).
    void scrollFormToEnd() {
        QQuickItem* form = item("settingsForm");
        QQuickItem* flickable = form ? form->property("contentItem").value<QQuickItem*>() : nullptr;
        if (flickable)
            flickable->setProperty("contentY", std::max(0.0, flickable->property("contentHeight").toDouble() -
                                                                 flickable->height()));
    }

    QImage capture(const QString& name) {
        QTest::qWait(100);
        const QImage image = window()->grabWindow();
        QDir().mkpath(TIDEWELL_TEST_OUTPUT);
        image.save(QString(TIDEWELL_TEST_OUTPUT) + "/" + name + ".png");
        return image;
    }

    QStringList texts() { return visibleTexts(*window()); }

    // The visible item whose text (or accessible name, for controls) is `text`.
    QQuickItem* shown(const QString& text) {
        QQuickItem* found = nullptr;
        visit(window()->contentItem(), [&](QQuickItem* each) {
            if (!found && each->isVisible() && each->property("text").toString() == text) found = each;
        });
        return found;
    }

    QTemporaryDir dir_;
    std::unique_ptr<QSettings> settings_;
    FakeHostPort port_;
    std::unique_ptr<Shell> shell_;
};

}  // namespace tidewell::app::testing
