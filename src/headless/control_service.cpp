/*
 * Offers the running host on the session bus. Slots check the caller, turn the call into a Command
 * and return the host's reply lines, or an error reply if it was refused. In the other direction,
 * host events are re-emitted as bus signals. Invite is the exception to the direct path: its reply
 * is held in pendingInvites_ until the invitation opens, is refused or runs out of time. Nothing
 * is reachable on the bus until publish has succeeded.
 */
#include "headless/control_service.h"

#include <utility>

#include "core/console/control.h"
#include "linux/common/session/bus_caller.h"

namespace tidewell {
namespace {

// An invitation opens once its listener is ready, a moment after it was asked for.
constexpr int inviteWaitMs = 15000;

QStringList qtLines(const std::vector<std::string>& lines) {
    QStringList out;
    for (const auto& line : lines) out << QString::fromStdString(line);
    return out;
}

}  // namespace

ControlService::ControlService(TerminalHost& host, QDBusConnection bus) : host_(host), bus_(std::move(bus)) {
    inviteDeadline_.setSingleShot(true);
    inviteDeadline_.setInterval(inviteWaitMs);
    connect(&inviteDeadline_, &QTimer::timeout, this, [this] { inviteTimedOut(); });
    host_.setEvents({
        .pairRequested =
            [this](std::uint64_t number, const std::string& digits, const std::string& name) {
                emit PairingRequested(number, QString::fromStdString(digits), QString::fromStdString(name));
            },
        .pairWithdrawn = [this](std::uint64_t number) { emit PairingWithdrawn(number); },
        .invited =
            [this](const std::string& code) {
                // Callers waiting in Invite are answered before the signal goes out to everyone
                // listening.
                answerInvites();
                emit Invited(QString::fromStdString(code));
            },
        .sessionStarted = [this](const std::string& name) { emit SessionStarted(QString::fromStdString(name)); },
        .sessionEnded = [this] { emit SessionEnded(); },
        .intercomRequested =
            [this](const std::string& name) { emit IntercomRequested(QString::fromStdString(name)); },
    });
}

// The event handlers capture this object, so they are removed from the host first, even if publish
// was not called or failed.
ControlService::~ControlService() {
    host_.setEvents({});
    if (!published_) return;
    bus_.unregisterObject(control::path);
    bus_.unregisterService(control::service);
}

// Returns an empty string on success, otherwise a sentence for the user. The object is registered
// before the name, so whoever sees the name appear can already call it. If the name is taken, the
// object is withdrawn again and published_ stays false, which keeps the destructor from
// unregistering anything.
std::string ControlService::publish() {
    if (!bus_.isConnected()) return "There is no session bus, so tidewell-host-ctl cannot reach this host.";
    if (!bus_.registerObject(control::path, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
        return "The control interface could not be published on the session bus.";
    if (!bus_.registerService(control::service)) {
        bus_.unregisterObject(control::path);
        return "Another Tidewell host runs for this user, so tidewell-host-ctl controls that one, not this.";
    }
    published_ = true;
    return {};
}

// A call from within the program has no bus message to check and is let through; connection() and
// message() are valid only during a bus call, so calledFromDBus must be tested first. When this
// returns false the error reply has already been sent, and the slot should just return.
bool ControlService::callerIsOwner() {
    if (!calledFromDBus() || common::callerIsThisUser(connection(), message())) return true;
    sendErrorReply(QDBusError::AccessDenied, "Only the user running this host can control it.");
    return false;
}

QStringList ControlService::performed(const Command& command) {
    if (!callerIsOwner()) return {};
    const TerminalHost::Reply reply = host_.perform(command);
    const QStringList lines = qtLines(reply.lines);
    // Once an error reply is sent, Qt ignores the slot's return value, so the lines returned below
    // do not become a second reply.
    if (reply.refused) sendErrorReply(control::refused, lines.join('\n'));
    return lines;
}

QStringList ControlService::Status() { return performed({Command::Kind::status, {}}); }
QStringList ControlService::Approve(const QString& digits) {
    return performed({Command::Kind::approve, digits.toStdString()});
}
QStringList ControlService::Decline() { return performed({Command::Kind::decline, {}}); }
QStringList ControlService::Disconnect() { return performed({Command::Kind::disconnect, {}}); }
QStringList ControlService::Devices() { return performed({Command::Kind::devices, {}}); }
QStringList ControlService::Revoke(const QString& device) {
    return performed({Command::Kind::revoke, device.toStdString()});
}

QStringList ControlService::Allow(const QString& what, bool on) {
    // The host takes the switch as one text: “sound” with true becomes “sound on”.
    return performed({Command::Kind::allow, what.toStdString() + (on ? " on" : " off")});
}

QStringList ControlService::Invite(bool colours) {
    if (!callerIsOwner()) return {};
    // Answered once the invitation is open, which may already be while the command runs.
    setDelayedReply(true);
    // Stored before the command runs, because the invited event may fire inside perform.
    // answerInvites then finds this call and empties the list, and neither branch below applies.
    pendingInvites_.push_back({message(), colours});
    const TerminalHost::Reply reply = host_.perform({Command::Kind::invite, {}});
    // A refusal concerns only this call, the last one added; earlier callers go on waiting.
    if (reply.refused && !pendingInvites_.empty()) {
        const QDBusMessage call = pendingInvites_.back().call;
        pendingInvites_.pop_back();
        bus_.send(call.createErrorReply(control::refused, qtLines(reply.lines).join('\n')));
    } else if (!pendingInvites_.empty()) {
        // Starting again restarts the wait for all callers: with calls at 0 and 10 seconds, both
        // run out at 25.
        inviteDeadline_.start();
    }
    return {};
}

// One opened invitation answers every waiting call, each with the colour setting it asked for.
void ControlService::answerInvites() {
    inviteDeadline_.stop();
    // The list is emptied before the replies are sent, so no call is answered twice.
    for (const PendingInvite& pending : std::exchange(pendingInvites_, {}))
        bus_.send(pending.call.createReply(qtLines(host_.inviteLines(pending.colours))));
}

// If the invitation opens after this, the list is empty and only the Invited signal goes out.
void ControlService::inviteTimedOut() {
    for (const PendingInvite& pending : std::exchange(pendingInvites_, {}))
        bus_.send(pending.call.createErrorReply(control::refused, "No invitation opened; “status” says why."));
}

// The reference parameters become extra values in the bus reply after the bool. They are filled
// only when the result is true.
bool ControlService::WaitingRequest(qulonglong& number, QString& digits, QString& name) {
    if (!callerIsOwner()) return false;
    const auto request = host_.waitingRequest();
    if (!request) return false;
    number = request->number;
    digits = QString::fromStdString(request->digits);
    name = QString::fromStdString(request->name);
    return true;
}

void ControlService::Raise() {
    if (!callerIsOwner()) return;
    // The error has a name of its own, so a caller can tell a host without a window from a refused
    // command.
    sendErrorReply(control::noWindow, "This host runs in a terminal or as a service: it has no window to raise.");
}

}  // namespace tidewell
