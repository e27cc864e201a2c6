#pragma once
// The running terminal host on the user's session bus, for tidewell-host-ctl: every method
// performs the same command a line typed in the terminal would, and the signals tell what the
// terminal is shown. Only callers of this user's own uid are served.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <string>
#include <vector>

#include "headless/terminal_host.h"

namespace tidewell {

class ControlService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tidewell.Host1")

public:
    ControlService(TerminalHost& host, QDBusConnection bus);
    ~ControlService() override;
    // Takes the well-known name and publishes the object. Empty when done, else why not (no
    // session bus, another host holds the name); the host runs on without it then.
    std::string publish();

public slots:
    QStringList Status();
    // The QR code lines (black on white with `colours`) and then the pairing code text, once the
    // new invitation is open.
    QStringList Invite(bool colours);
    QStringList Approve(const QString& digits);
    QStringList Decline();
    QStringList Disconnect();
    QStringList Devices();
    QStringList Revoke(const QString& device);
    // `what` is input, clipboard, files or audio.
    QStringList Allow(const QString& what, bool on);
    // The pairing request waiting for an answer: false without one.
    bool WaitingRequest(qulonglong& number, QString& digits, QString& name);
    // The desktop application raises its window; a terminal host has none.
    void Raise();

signals:
    void PairingRequested(qulonglong number, const QString& digits, const QString& name);
    void PairingWithdrawn(qulonglong number);
    void Invited(const QString& code);
    void SessionStarted(const QString& name);
    void SessionEnded();
    void IntercomRequested(const QString& name);

private:
    bool callerIsOwner();
    QStringList performed(const Command& command);
    void answerInvites();
    void inviteTimedOut();

    struct PendingInvite {
        QDBusMessage call;
        bool colours;
    };
    TerminalHost& host_;
    QDBusConnection bus_;
    bool published_ = false;
    std::vector<PendingInvite> pendingInvites_;
    QTimer inviteDeadline_;
};

}  // namespace tidewell
