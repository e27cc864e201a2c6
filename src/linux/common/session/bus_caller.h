#pragma once
// Who called over the session bus.
#include <QDBusConnection>
#include <QDBusMessage>

namespace tidewell::common {

// True when the sender of `call` runs as this process's user. The session bus admits only its
// own user, but a bus can be configured otherwise, so each call is checked against the uid the
// bus daemon knows the caller by.
bool callerIsThisUser(const QDBusConnection& connection, const QDBusMessage& call);

}  // namespace tidewell::common
