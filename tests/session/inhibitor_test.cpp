// The keep-awake lock against a stand-in for logind on the private session bus.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QThread>
#include <cstdlib>
#include <mutex>

#include "session/logind_inhibitor.h"

namespace tidewell {
namespace {

// Answers Inhibit with the write end of a pipe; the test watches the read end to see when
// every copy of the lock is closed.
class FakeLogind : public QDBusVirtualObject {
public:
    FakeLogind() {
        int fds[2];
        if (::pipe(fds) == 0) {
            readEnd = fds[0];
            writeEnd_ = fds[1];
        }
    }
    ~FakeLogind() override {
        if (readEnd >= 0) ::close(readEnd);
        if (writeEnd_ >= 0) ::close(writeEnd_);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != "Inhibit") return false;
        {
            std::lock_guard lock(mutex);
            for (const QVariant& argument : message.arguments()) arguments << argument.toString();
        }
        connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(writeEnd_))));
        ::close(writeEnd_);  // the reply carried its own copy
        writeEnd_ = -1;
        return true;
    }

    std::mutex mutex;
    QStringList arguments;
    int readEnd = -1;

private:
    int writeEnd_ = -1;
};

bool allWritersClosed(int readEnd, int waitMs = 0) {
    pollfd watched{readEnd, POLLIN, 0};
    return ::poll(&watched, 1, waitMs) == 1 && (watched.revents & POLLHUP);
}

// Qt's D-Bus layer may still hold a copy of the descriptor in a message it frees a moment later
// on its own thread or at the next event-loop turn, so the hang-up is awaited, not sampled.
bool allWritersCloseSoon(int readEnd) {
    for (int turn = 0; turn < 500; ++turn) {
        QCoreApplication::processEvents();
        if (allWritersClosed(readEnd, 10)) return true;
    }
    return false;
}

class LogindInhibitorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "inhibitor_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void SetUp() override {
        if (!std::getenv("TIDEWELL_TEST_DBUS")) GTEST_SKIP() << "no private D-Bus session (TIDEWELL_TEST_DBUS unset)";
    }
};

TEST_F(LogindInhibitorTest, HoldsTheLockUntilTheTokenGoes) {
    // The stand-in answers on its own connection and thread, as logind would from its process.
    QThread thread;
    thread.start();
    auto* logind = new FakeLogind;
    logind->moveToThread(&thread);
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-logind");
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/login1", logind));
    const QString name = "org.tidewell.test.login1";
    ASSERT_TRUE(service.registerService(name));

    LogindInhibitor inhibitor(QDBusConnection::sessionBus(), name);
    auto token = inhibitor.begin("Tidewell sharing");
    ASSERT_TRUE(token);
    {
        std::lock_guard lock(logind->mutex);
        // Only what idle would do is held off: a suspend the user asks for still happens.
        EXPECT_EQ(logind->arguments, (QStringList{"idle", "Tidewell Host", "Tidewell sharing", "block"}));
    }
    EXPECT_FALSE(allWritersClosed(logind->readEnd));
    token.reset();
    EXPECT_TRUE(allWritersCloseSoon(logind->readEnd));

    service.unregisterService(name);
    service.unregisterObject("/org/freedesktop/login1");
    QDBusConnection::disconnectFromBus("fake-logind");
    thread.quit();
    thread.wait();
    delete logind;
}

// Answers Inhibit with an error, as logind does for a lock the caller may not take.
class RefusingLogind : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != "Inhibit") return false;
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                 QStringLiteral("Permission denied")));
        return true;
    }
};

TEST_F(LogindInhibitorTest, ARefusalOrNoLogindGivesNoToken) {
    QThread thread;
    thread.start();
    auto* logind = new RefusingLogind;
    logind->moveToThread(&thread);
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "refusing-logind");
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/login1", logind));
    const QString name = "org.tidewell.test.refusing";
    ASSERT_TRUE(service.registerService(name));
    LogindInhibitor refusing(QDBusConnection::sessionBus(), name);
    EXPECT_FALSE(refusing.begin("Tidewell sharing"));
    service.unregisterService(name);
    service.unregisterObject("/org/freedesktop/login1");
    QDBusConnection::disconnectFromBus("refusing-logind");
    thread.quit();
    thread.wait();
    delete logind;

    LogindInhibitor absent(QDBusConnection::sessionBus(), "org.tidewell.test.nobody");
    EXPECT_FALSE(absent.begin("Tidewell sharing"));
    LogindInhibitor disconnected(QDBusConnection("never-connected"));
    EXPECT_FALSE(disconnected.begin("Tidewell sharing"));
}

}  // namespace
}  // namespace tidewell
