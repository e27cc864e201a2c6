#pragma once
// Keeps the system from acting on idle with a systemd-logind inhibitor lock ("idle", mode
// "block"): automatic suspend on idle is held off, a suspend the user asks for is not. The lock
// is the file descriptor logind hands out and lasts while it is open. Without logind (no system
// bus, no service, a refusal) there is no token; keeping awake is a convenience, never a reason
// to stop sharing.
#include <QDBusConnection>
#include <QString>

#include "core/platform/sleep_inhibitor.h"

namespace tidewell::common {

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

}  // namespace tidewell::common
