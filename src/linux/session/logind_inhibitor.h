#pragma once
// Keeps the system from sleeping on idle with a systemd-logind inhibitor lock ("idle:sleep",
// mode "block"): the lock is the file descriptor logind hands out and lasts while it is open.
// Without logind (no system bus, no service, a refusal) the token holds nothing and nothing is
// reported: keeping awake is a convenience, never a reason to stop sharing.
#include <QDBusConnection>
#include <QString>

#include "platform/sleep_inhibitor.h"

namespace tidewell {

class LogindInhibitor : public SleepInhibitor {
public:
    // The system bus by default; tests pass a bus with a stand-in service.
    explicit LogindInhibitor(QDBusConnection bus = QDBusConnection::systemBus(),
                             QString service = QStringLiteral("org.freedesktop.login1"));

    std::unique_ptr<Token> begin(const std::string& reason) override;

    static constexpr int callTimeoutMs = 2000;

private:
    QDBusConnection bus_;
    QString service_;
};

}  // namespace tidewell
