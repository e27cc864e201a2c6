/*
 * Follows the host's pairing, session and intercom signals, prints them as lines, and sends typed
 * answers back. watch() sets up the Watcher, then runs the Qt event loop, in which signals, typed
 * lines and replies all arrive on one thread. waiting_ holds the number of the request last shown,
 * which keeps repeats and outdated withdrawals from being printed.
 */
#include "ctl/watch.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "core/console/control.h"
#include "core/console/visible_text.h"
#include "ctl/control_client.h"
#include "headless/line_reader.h"

namespace tidewell::ctl {
namespace {

void say(const std::string& line) {
    // Flushed line by line because output to a pipe or file is buffered in blocks, and a watcher
    // may run for hours before it exits.
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

Watcher::Watcher(QDBusConnection bus) : bus_(std::move(bus)) {}

bool Watcher::begin() {
    const auto subscribe = [&](const char* name, const char* slot) {
        return bus_.connect(control::service, control::path, control::interface, name, this, slot);
    };
    subscribe("PairingRequested", SLOT(requested(qulonglong, QString, QString)));
    subscribe("PairingWithdrawn", SLOT(withdrawn(qulonglong)));
    subscribe("SessionStarted", SLOT(sessionStarted(QString)));
    subscribe("SessionEnded", SLOT(sessionEnded()));
    subscribe("IntercomRequested", SLOT(intercomRequested(QString)));
    // Asked after subscribing, so a request cannot fall between the two.
    const QDBusMessage reply = callHost(bus_, "WaitingRequest");
    // With no usable answer there is nothing to watch: shown() prints the reason and watch()
    // returns without entering the event loop.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        shown(reply);
        return false;
    }
    say("Watching for pairing requests. Type the six digits a request shows to approve it, “n” to decline "
        "it, “q” to stop watching.");
    const QVariantList values = reply.arguments();
    // Four values are expected: whether a request waits, its number, its digits and the device
    // name. This shows a request made before the watcher started.
    if (values.size() == 4 && values[0].toBool())
        requested(values[1].toULongLong(), values[2].toString(), values[3].toString());
    return true;
}

void Watcher::requested(qulonglong number, const QString& digits, const QString& name) {
    // The same request can come both in the WaitingRequest reply and as a signal. If number 7 came
    // in the reply, a signal for 7 is dropped here.
    if (waiting_ == number) return;
    waiting_ = number;
    for (const auto& line : pairRequestLines(digits.toStdString(), name.toStdString())) say(line);
    say("Type the six digits to approve if the device shows them, or “n” to decline.");
}

void Watcher::withdrawn(qulonglong number) {
    // A withdrawal of a request other than the one last shown says nothing, so it cannot clear a
    // newer one.
    if (waiting_ != number) return;
    waiting_.reset();
    say("The pairing request was withdrawn.");
}

void Watcher::sessionStarted(const QString& name) {
    waiting_.reset();  // a session ends pairing
    say("Session started with " + quotedText(name.toStdString()) + ".");
}

void Watcher::sessionEnded() { say("Session ended."); }

void Watcher::intercomRequested(const QString& name) {
    say((name.isEmpty() ? std::string("The paired device") : quotedText(name.toStdString())) +
        " requested intercom. Answer it where the host runs.");
}

void Watcher::answer(const std::string& line) {
    using Kind = WatchAnswer::Kind;
    const WatchAnswer typed = parseWatchAnswer(line);
    switch (typed.kind) {
        case Kind::none:
            return;
        case Kind::approve:
            // The host approves only the request that shows these digits.
            return send("Approve", {QString::fromStdString(typed.digits)});
        case Kind::decline:
            return send("Decline", {});
        case Kind::quit:
            return QCoreApplication::exit(done);
        case Kind::unknown:
            return say("Type the six digits a request shows to approve it, “n” to decline it, “q” to stop.");
    }
}

void Watcher::send(const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(control::service, control::path, control::interface, method);
    call.setArguments(arguments);
    // Asynchronous, so signals and typed lines are still handled while the host works on the
    // answer.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        // Deleted later and not at once, because this runs inside the object's own signal.
        finished->deleteLater();
        // Cleared only on success, so a later withdrawal of the answered request prints nothing.
        // After a refusal, such as wrong digits, the number stays and a withdrawal is still
        // announced.
        if (shown(finished->reply()) == done) waiting_.reset();
    });
}

int watch(const QDBusConnection& bus) {
    Watcher watcher(bus);
    if (!watcher.begin()) return failed;
    // Without this the loop would wait on after the host has left the bus. A stopped host ends the
    // command with status 0.
    QDBusServiceWatcher hostGone(control::service, bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&hostGone, &QDBusServiceWatcher::serviceUnregistered, [] {
        say("The host stopped.");
        QCoreApplication::exit(done);
    });
    // Past the end of input (a log, a service) it goes on printing.
    LineReader input(STDIN_FILENO, [&watcher](const std::string& line) { watcher.answer(line); });
    return QCoreApplication::exec();
}

}  // namespace tidewell::ctl
