/*
 * Asks logind over D-Bus for an inhibitor lock and wraps the descriptor it returns in a token,
 * whose destruction ends the lock. Every failure on the way gives a null token.
 */
#include "linux/common/session/logind_inhibitor.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>

namespace tidewell::common {
namespace {

// Sole owner of the descriptor: a copy would close the same number twice, perhaps hitting a file
// opened since.
class HeldLock : public SleepInhibitor::Token {
public:
    explicit HeldLock(int fd) : fd_(fd) {}
    ~HeldLock() override { ::close(fd_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int fd_;
};

}  // namespace

LogindInhibitor::LogindInhibitor(QDBusConnection bus, QString service)
    : bus_(std::move(bus)), service_(std::move(service)) {}

std::unique_ptr<SleepInhibitor::Token> LogindInhibitor::begin(const std::string& reason) {
    if (!bus_.isConnected()) return nullptr;
    QDBusMessage call = QDBusMessage::createMethodCall(
        service_, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("Inhibit"));
    // Inhibit takes, in this order, what to hold off, who asks, why, and the mode.
    call << QStringLiteral("idle") << QStringLiteral("Tidewell Host") << QString::fromStdString(reason)
         << QStringLiteral("block");
    // Blocks the calling thread for up to callTimeoutMs, two seconds.
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus_.call(call, QDBus::Block, callTimeoutMs);
    if (!reply.isValid() || !reply.value().isValid()) return nullptr;
    // The reply's descriptor closes with the reply; the lock needs one of its own.
    const int lock = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (lock < 0) return nullptr;
    return std::make_unique<HeldLock>(lock);
}

}  // namespace tidewell::common
