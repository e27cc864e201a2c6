/*
 * Turns one command line into one call on the host's D-Bus interface and the reply into printed
 * lines and an exit status. runControl parses first, then connects to the session bus, sends the
 * request through callHost and hands the reply to shown. The watch command is the exception: it
 * passes the bus to a loop that keeps running.
 */
#include "ctl/control_client.h"

#include <QCoreApplication>
#include <QDBusError>

#include <unistd.h>

#include <cstdio>

#include "core/console/command.h"
#include "core/console/control.h"
#include "ctl/watch.h"

namespace tidewell::ctl {
namespace {

// Long enough for an invitation to open.
constexpr int callTimeoutMs = 30000;

constexpr const char* noHostText =
    "No Tidewell host runs for this user. Start one with “systemctl --user start tidewell-host” or "
    "“tidewell-host --headless”.";

void printLines(std::FILE* to, const QString& text) {
    std::fprintf(to, "%s\n", text.toStdString().c_str());
}

}  // namespace

// Blocks for up to 30 seconds. A failure is not thrown but comes back as an error message, so
// callers must check the reply's type.
QDBusMessage callHost(const QDBusConnection& bus, const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(control::service, control::path, control::interface, method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, callTimeoutMs);
}

int shown(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QString name = reply.errorName();
        // errorString() gives the D-Bus name of an error kind, so this compares names and not the
        // readable message, which is printed only in the last branch.
        if (name == QDBusError::errorString(QDBusError::ServiceUnknown)) {
            std::fprintf(stderr, "%s\n", noHostText);
        } else if (name == QDBusError::errorString(QDBusError::UnknownMethod)) {
            // The desktop application holds the name only to be raised.
            std::fprintf(stderr, "The desktop application runs for this user: answer it in its window.\n");
        } else {
            printLines(stderr, reply.errorMessage());
        }
        return failed;
    }
    // Neither an error nor a reply, such as an invalid message, so there is no text from the host
    // to print.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "The host did not answer.\n");
        return failed;
    }
    for (const QVariant& value : reply.arguments()) {
        // Only string lists are printed; a reply without one prints nothing and still counts as
        // done.
        if (value.metaType() == QMetaType::fromType<QStringList>()) {
            for (const QString& line : value.toStringList()) printLines(stdout, line);
        }
    }
    std::fflush(stdout);
    return done;
}

int runControl(const std::string& program, const std::vector<std::string>& arguments) {
    using Kind = ControlRequest::Kind;
    // Parsing and help come before Qt and the bus, so both work where no session bus exists.
    const ParsedControl parsed = parseControlArguments(arguments);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s\nType “%s help” for the commands.\n", parsed.error.c_str(), program.c_str());
        return usage;
    }
    const ControlRequest& request = parsed.request;
    if (request.kind == Kind::help) {
        std::fputs(controlUsage(program).c_str(), stdout);
        return done;
    }

    // QCoreApplication keeps references to argc and argv, so they are locals that outlive `app`.
    // The name is a writable array because argv takes char*, not const char*.
    int argc = 1;
    char name[] = "tidewell-host-ctl";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "There is no session bus here, so no host of this user can be reached.\n");
        return failed;
    }
    const QString argument = QString::fromStdString(request.argument);
    switch (request.kind) {
        case Kind::status:
            return shown(callHost(bus, "Status"));
        case Kind::invite:
            // Tells the host whether standard output is a terminal; false when piped or redirected
            // to a file.
            return shown(callHost(bus, "Invite", {::isatty(STDOUT_FILENO) == 1}));
        case Kind::approve:
            return shown(callHost(bus, "Approve", {argument}));
        case Kind::decline:
            return shown(callHost(bus, "Decline"));
        case Kind::disconnect:
            return shown(callHost(bus, "Disconnect"));
        case Kind::devices:
            return shown(callHost(bus, "Devices"));
        case Kind::revoke:
            return shown(callHost(bus, "Revoke", {argument}));
        case Kind::allow: {
            const auto choice = parseAllow(request.argument);
            // Takes the first word in lower case, so "Sound on" would give "sound"; the on or off
            // part comes from parseAllow.
            const QString what = argument.section(' ', 0, 0).toLower();
            return shown(callHost(bus, "Allow", {what, choice && choice->on}));
        }
        case Kind::watch:
            return watch(bus);
        // Already answered above; listed so the switch names each kind.
        case Kind::help:
            break;
    }
    return done;
}

}  // namespace tidewell::ctl
