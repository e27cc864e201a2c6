#include "app/single_instance.h"

#include <QDBusMessage>

#include <utility>

#include "core/console/control.h"
#include "linux/common/session/bus_caller.h"

namespace tidewell::app {

SingleInstance::SingleInstance(QDBusConnection bus) : bus_(std::move(bus)) {}

SingleInstance::~SingleInstance() {
    if (!holding_) return;
    bus_.unregisterService(control::service);
    bus_.unregisterObject(control::path);
}

SingleInstance::Claim SingleInstance::claim() {
    if (!bus_.isConnected()) return Claim::first;
    // The object is there before the name, so a second start never finds the name without it.
    bus_.registerObject(control::path, this, QDBusConnection::ExportAllSlots);
    if (bus_.registerService(control::service)) {
        holding_ = true;
        return Claim::first;
    }
    bus_.unregisterObject(control::path);
    QDBusMessage call = QDBusMessage::createMethodCall(control::service, control::path, control::interface, "Raise");
    const QDBusMessage reply = bus_.call(call);
    if (reply.type() == QDBusMessage::ReplyMessage) return Claim::raisedOther;
    if (reply.errorName() == control::noWindow) return Claim::terminalHost;
    return Claim::noAnswer;
}

void SingleInstance::Raise() {
    if (calledFromDBus() && !common::callerIsThisUser(connection(), message())) {
        sendErrorReply(QDBusError::AccessDenied, "Only the user running this application can raise it.");
        return;
    }
    if (raise_) return raise_();
    raiseWanted_ = true;
}

void SingleInstance::setRaise(std::function<void()> raise) {
    raise_ = std::move(raise);
    if (std::exchange(raiseWanted_, false) && raise_) raise_();
}

}  // namespace tidewell::app
