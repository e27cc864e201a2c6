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

#include "linux/common/session/logind_inhibitor.h"

namespace tidewell::common {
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

// A stand-in for logind, answering on its own connection and thread as logind would from its
// process, under a bus name of its own; gone with this object.
class StandIn {
public:
    StandIn(QDBusVirtualObject* logind, const QString& name) : logind_(logind), name_(name) {
        thread_.start();
        logind_->moveToThread(&thread_);
        service_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_);
        registered_ = service_.registerVirtualObject("/org/freedesktop/login1", logind_) &&
                      service_.registerService(name_);
    }
    ~StandIn() {
        service_.unregisterService(name_);
        service_.unregisterObject("/org/freedesktop/login1");
        QDBusConnection::disconnectFromBus(name_);
        thread_.quit();
        thread_.wait();
        delete logind_;
    }
    bool registered() const { return registered_; }
    const QString& name() const { return name_; }

private:
    QThread thread_;
    QDBusVirtualObject* logind_;
    QString name_;
    QDBusConnection service_{QString()};
    bool registered_ = false;
};

TEST_F(LogindInhibitorTest, HoldsTheLockUntilTheTokenGoes) {
    auto* logind = new FakeLogind;
    StandIn standIn(logind, "org.tidewell.test.login1");
    ASSERT_TRUE(standIn.registered());

    LogindInhibitor inhibitor(QDBusConnection::sessionBus(), standIn.name());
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
    {
        StandIn standIn(new RefusingLogind, "org.tidewell.test.refusing");
        ASSERT_TRUE(standIn.registered());
        LogindInhibitor refusing(QDBusConnection::sessionBus(), standIn.name());
        EXPECT_FALSE(refusing.begin("Tidewell sharing"));
    }
    LogindInhibitor absent(QDBusConnection::sessionBus(), "org.tidewell.test.nobody");
    EXPECT_FALSE(absent.begin("Tidewell sharing"));
    LogindInhibitor disconnected(QDBusConnection("never-connected"));
    EXPECT_FALSE(disconnected.begin("Tidewell sharing"));
}

}  // namespace
}  // namespace tidewell::common
