/*
 * Carries one request through Qt's event loop: the constructor starts the deadline and the
 * connection, the bytes go out once connected, and readable() gathers the reply. Complete reply,
 * bad header, socket error and timeout all end in finish().
 */
#include "linux/wlroots/sway/sway_request.h"

#include <utility>

namespace tidewell::wlroots {

SwayRequest::SwayRequest(const SwayIpc& ipc, std::uint32_t type, const std::string& payload, Done done)
    : done_(std::move(done)) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { finish(std::nullopt); });
    connect(&socket_, &QLocalSocket::readyRead, this, [this] { readable(); });
    // A compositor that closes after its reply may report the close before the last read.
    connect(&socket_, &QLocalSocket::errorOccurred, this, [this] {
        // If these bytes complete the reply, it is answered here and the finish() after it finds
        // no callback left.
        readable();
        finish(std::nullopt);
    });
    const std::string bytes = SwayIpc::encode(type, payload);
    // Sent as soon as the connection stands; nothing here waits for it.
    connect(&socket_, &QLocalSocket::connected, this, [this, bytes] {
        socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    });
    deadline_.start(SwayIpc::timeoutMs);
    // Comes last, because a failure may be reported during this very call.
    socket_.connectToServer(QString::fromStdString(ipc.path()));
}

void SwayRequest::readable() {
    if (!done_) return;
    received_ += socket_.readAll();
    if (static_cast<std::size_t>(received_.size()) < SwayIpc::headerSize) return;
    const auto size = SwayIpc::bodySize(received_.constData());
    if (!size) return finish(std::nullopt);
    const std::size_t total = SwayIpc::headerSize + *size;
    // Waits for the rest: a 20-byte body needs 34 bytes in all.
    if (static_cast<std::size_t>(received_.size()) < total) return;
    finish(SwayIpc::parse(received_.constData() + SwayIpc::headerSize, *size));
}

void SwayRequest::cancel() {
    deadline_.stop();
    socket_.disconnect(this);
    done_ = nullptr;
}

void SwayRequest::finish(std::optional<QJsonDocument> reply) {
    // Taken out before cancel() clears it; a nested finish() then finds nothing to call.
    auto done = std::exchange(done_, nullptr);
    cancel();
    if (done) done(std::move(reply));
}

}  // namespace tidewell::wlroots
