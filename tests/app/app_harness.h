#pragma once
// The desktop application in this process, on the controller in local test mode, with the
// helpers the app tests share: Qt warnings collected, the item tree searched, PNG captures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/host_application.h"

namespace tidewell::app::testing {

// Every warning or error Qt reports (QML warnings among them).
inline QStringList& reported() {
    static QStringList messages;
    return messages;
}

inline QApplication& application() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "app_test";
        static char* argv[] = {name, nullptr};
        auto* created = new QApplication(argc, argv);
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtDebugMsg || type == QtInfoMsg) return;
            // Other programs on the shared test X server may ask for a clipboard this process
            // has let go of; that is the X server's traffic, not the application's.
            if (text.startsWith("QXcbClipboard:")) return;
            reported().append(text);
        });
        registerTypes();
        return created;
    }();
    return *app;
}

// Items of the tree under root, depth first, popups included (they live in the overlay).
inline void visit(QQuickItem* root, const std::function<void(QQuickItem*)>& each) {
    each(root);
    for (QQuickItem* child : root->childItems()) visit(child, each);
}

// The texts of every visible item: labels, buttons, fields' placeholders.
inline QStringList visibleTexts(QQuickWindow& window) {
    QStringList texts;
    visit(window.contentItem(), [&](QQuickItem* item) {
        if (!item->isVisible()) return;
        for (const char* name : {"text", "placeholderText"}) {
            const QVariant value = item->property(name);
            if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) texts << value.toString();
        }
    });
    return texts;
}

inline QQuickItem* findItem(QQuickWindow& window, const QString& objectName) {
    QQuickItem* found = nullptr;
    visit(window.contentItem(), [&](QQuickItem* item) {
        if (!found && item->objectName() == objectName) found = item;
    });
    return found;
}

// A controller in loopback test mode and the whole application over it.
class AppHarness : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("TIDEWELL_TEST_X11")) GTEST_SKIP() << "needs the test X server";
        application();
        reported().clear();
        ASSERT_TRUE(settingsDir_.isValid());
        settings_ = std::make_unique<QSettings>(settingsDir_.filePath("settings.ini"), QSettings::IniFormat);
        launch();
    }

    void TearDown() override {
        close();
        EXPECT_TRUE(reported().isEmpty()) << reported().join("\n").toStdString();
    }

    void close() { host_.reset(); }

    // Starts (or restarts) the application with the same settings.
    void launch(bool reduceMotion = false) {
        host_.reset();
        const DesktopKind desktop = chooseDesktop(sessionFromEnvironment()).kind;
        host_ = std::make_unique<HostApplication>(&application(), desktop, true, *settings_, reduceMotion,
                                                  "/usr/bin/true");
        shell_ = &host_->shell();
        port_ = &host_->port();
        sharing_ = &host_->sharing();
        ASSERT_TRUE(shell_->show());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        settle();
    }

    QQuickWindow& window() { return *shell_->window(); }

    // Lets bindings, layouts and posted change notifications run, then renders a frame.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(20);
        }
    }

    // Spins the event loop until the condition holds; false after 10 s.
    template <class Condition>
    bool eventually(Condition condition) {
        return QTest::qWaitFor(condition, 10000);
    }

    // Saves the window as TIDEWELL_TEST_OUTPUT/<name>.png and returns the image.
    QImage capture(const QString& name) {
        settle();
        QTest::qWait(300);   // let a page's fade-in finish, for a picture people can read
        const QImage image = window().grabWindow();
        QDir().mkpath(TIDEWELL_TEST_OUTPUT);
        image.save(QString(TIDEWELL_TEST_OUTPUT) + "/" + name + ".png");
        return image;
    }

    void expectTexts(const QStringList& wanted) {
        const QStringList shown = visibleTexts(window());
        for (const QString& text : wanted)
            EXPECT_TRUE(shown.contains(text)) << "not shown: " << text.toStdString() << "\nshown: "
                                              << shown.join(" | ").toStdString();
    }

    void expectNotShown(const QStringList& unwanted) {
        const QStringList shown = visibleTexts(window());
        for (const QString& text : unwanted)
            EXPECT_FALSE(shown.contains(text)) << "shown: " << text.toStdString();
    }

    QTemporaryDir settingsDir_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<HostApplication> host_;
    Shell* shell_ = nullptr;
    SharingPort* port_ = nullptr;
    Sharing* sharing_ = nullptr;
};

}  // namespace tidewell::app::testing
