#pragma once
// `tidewell-host-ctl watch`: prints the host's pairing requests as they come and sends the
// owner's answers typed meanwhile.
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace tidewell::ctl {

class Watcher : public QObject {
    Q_OBJECT

public:
    explicit Watcher(QDBusConnection bus);
    // Subscribes and shows a request already waiting; false (and says why) without a host.
    bool begin();
    // A line typed by the owner.
    void answer(const std::string& line);

public slots:
    void requested(qulonglong number, const QString& digits, const QString& name);
    void withdrawn(qulonglong number);
    void sessionStarted(const QString& name);
    void sessionEnded();
    void intercomRequested(const QString& name);

private:
    void send(const QString& method, const QVariantList& arguments);
    QDBusConnection bus_;
    std::optional<std::uint64_t> waiting_;
};

// Runs until "q", the end of the host, SIGINT or SIGTERM; the exit status.
int watch(const QDBusConnection& bus);

}  // namespace tidewell::ctl
