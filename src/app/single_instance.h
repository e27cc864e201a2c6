#pragma once
// One desktop application per user: the first start holds the host's name on the session bus
// and raises its window when asked; a later start asks it to, and ends.
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

#include <functional>

namespace tidewell::app {

class SingleInstance : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tidewell.Host1")

public:
    enum class Claim {
        first,          // this process holds the name (or there is no session bus: it runs alone)
        raisedOther,    // the running application raised its window
        terminalHost,   // a terminal host or the service holds the name
        noAnswer,       // the name's owner did not answer
    };
    explicit SingleInstance(QDBusConnection bus);
    ~SingleInstance() override;

    // Takes the name, or asks its holder to raise its window.
    Claim claim();
    // What raises this process's window, once it exists; run at once when a second start asked
    // before that.
    void setRaise(std::function<void()> raise);

public slots:
    void Raise();

private:
    QDBusConnection bus_;
    bool holding_ = false;
    std::function<void()> raise_;
    bool raiseWanted_ = false;
};

}  // namespace tidewell::app
