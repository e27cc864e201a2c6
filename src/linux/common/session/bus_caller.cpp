/*
 * Asks the bus daemon for the uid behind the call's sender; without a daemon interface or a valid
 * answer the caller is turned down.
 */
#include "linux/common/session/bus_caller.h"

#include <QDBusConnectionInterface>

#include <unistd.h>

namespace tidewell::common {

bool callerIsThisUser(const QDBusConnection& connection, const QDBusMessage& call) {
    QDBusConnectionInterface* daemon = connection.interface();
    if (!daemon) return false;
    const auto uid = daemon->serviceUid(call.service());
    return uid.isValid() && uid.value() == ::getuid();
}

}  // namespace tidewell::common
