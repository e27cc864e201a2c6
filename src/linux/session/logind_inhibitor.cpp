/*
 * Asks logind for an inhibitor lock over D-Bus and wraps the descriptor it returns in a token,
 * whose destruction releases the lock. Failures give an empty token, so callers never receive
 * null.
 */
#include "session/logind_inhibitor.h"

#include <unistd.h>

#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>

namespace tidewell {
namespace {

// Owns its descriptor, with -1 for none. Copying is disabled because two owners would close the
// same number twice.
class HeldLock : public SleepInhibitor::Token {
public:
    explicit HeldLock(int fd) : fd_(fd) {}
    ~HeldLock() override {
        if (fd_ >= 0) ::close(fd_);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int fd_;
};

}  // namespace

LogindInhibitor::LogindInhibitor(QDBusConnection bus, QString service)
    : bus_(std::move(bus)), service_(std::move(service)) {}

std::unique_ptr<SleepInhibitor::Token> LogindInhibitor::begin(const std::string& reason) {
    if (!bus_.isConnected()) return std::make_unique<HeldLock>(-1);
    QDBusMessage call = QDBusMessage::createMethodCall(
        service_, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("Inhibit"));
    call << QStringLiteral("idle:sleep") << QStringLiteral("Tidewell Host") << QString::fromStdString(reason)
         << QStringLiteral("block");
    // Blocks the calling thread until logind answers, for at most callTimeoutMs, 2000 ms.
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus_.call(call, QDBus::Block, callTimeoutMs);
    if (!reply.isValid() || !reply.value().isValid()) return std::make_unique<HeldLock>(-1);
    // The reply's descriptor closes with the reply; the lock needs one of its own.
    return std::make_unique<HeldLock>(::dup(reply.value().fileDescriptor()));
}

}  // namespace tidewell
