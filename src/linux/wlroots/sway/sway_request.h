#pragma once
// One request to sway answered on the main loop: the reply is read as it arrives and a deadline
// ends the wait, so a compositor that stops answering never holds up the loop.
#include <QByteArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "linux/wlroots/sway/sway_ipc.h"

namespace tidewell::wlroots {

class SwayRequest : public QObject {
public:
    // `done` runs at most once on the main thread with the reply parsed; none when sway did not
    // answer within SwayIpc::timeoutMs. It may run before the constructor returns (no sway
    // there), and must not destroy the request: Later does that.
    using Done = std::function<void(std::optional<QJsonDocument>)>;
    SwayRequest(const SwayIpc& ipc, std::uint32_t type, const std::string& payload, Done done);

    // Drops the answer for good.
    void cancel();

    // For owners: cancels, and leaves the deleting to the loop, since the request may be in the
    // middle of answering.
    struct Later {
        void operator()(SwayRequest* request) const {
            request->cancel();
            request->deleteLater();
        }
    };

private:
    void readable();
    void finish(std::optional<QJsonDocument> reply);

    QLocalSocket socket_;
    QTimer deadline_;
    QByteArray received_;
    Done done_;
};

}  // namespace tidewell::wlroots
