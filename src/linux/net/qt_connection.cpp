/*
 * Adapts a QSslSocket's signals to the Connection interface, with one receive outstanding and a
 * queue of sends. Arriving data, the end of the handshake and a closed stream lead to pump(),
 * which completes the receive once enough bytes are there or the stream has ended. Sends complete
 * as the socket's running count of written bytes passes their end. Callbacks may drop the last
 * reference or call back in, so methods hold a reference to themselves, clear their state before
 * calling out, and defer some work to the event loop.
 */
#include "net/qt_connection.h"

#include <QMetaObject>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace tidewell {

namespace {

bool isTlsError(QAbstractSocket::SocketError error) {
    return error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError ||
           error == QAbstractSocket::SslInvalidUserDataError;
}

}  // namespace

std::shared_ptr<QtConnection> QtConnection::adopt(QSslSocket* socket) {
    std::shared_ptr<QtConnection> connection(new QtConnection(socket));
    // Wiring needs weak_from_this(), which yields nothing until a shared_ptr owns the object, so
    // it cannot happen in the constructor.
    connection->wire();
    return connection;
}

namespace {

// Aborting a QSslSocket from inside one of its own signals (bytesWritten during its flush, when a
// send completion ends the link) frees its SSL state under the running flush, which then
// crashes. So the abort waits for the event loop; our handlers are disconnected at once.
void abortSoon(QSslSocket* socket, bool andDelete) {
    socket->disconnect();
    QMetaObject::invokeMethod(socket, [socket, andDelete] {
        socket->abort();
        if (andDelete) socket->deleteLater();
    }, Qt::QueuedConnection);
}

}  // namespace

QtConnection::~QtConnection() {
    if (!socket_) return;
    // The socket outlives this object until the event loop runs the abort, which is why that
    // closure captures the socket and not the connection.
    abortSoon(socket_.data(), true);
}

void QtConnection::wire() {
    // The handlers hold weak references. Strong ones, stored with a socket that this object owns,
    // would keep the connection alive for as long as the socket.
    std::weak_ptr<QtConnection> weak = weak_from_this();
    QSslSocket* socket = socket_.data();
    QObject::connect(socket, &QSslSocket::encrypted, socket, [weak] {
        if (auto self = weak.lock()) {
            // Set before the report because pump() refuses to read until then. The pump afterwards
            // serves a receive that was waiting for the handshake.
            self->encrypted_ = true;
            self->report(State::ready, std::nullopt);
            self->pump();
        }
    });
    QObject::connect(socket, &QIODevice::readyRead, socket, [weak] {
        if (auto self = weak.lock()) self->pump();
    });
    QObject::connect(socket, &QIODevice::bytesWritten, socket, [weak](qint64 count) {
        if (auto self = weak.lock()) self->written(count);
    });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [weak](QAbstractSocket::SocketError error) {
        if (auto self = weak.lock()) self->failed(error);
    });
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, [weak] {
        auto self = weak.lock();
        if (!self || self->cancelled_) return;
        // The first error is kept as the cause. Pumping then ends a waiting receive, which would
        // otherwise get no further signal.
        if (!self->readError_) self->readError_ = NetworkError{NetworkError::Kind::other, "The connection was closed."};
        self->pump();
    });
}

void QtConnection::setStateHandler(StateHandler handler) { stateHandler_ = std::move(handler); }

void QtConnection::start() {
    if (!socket_ || cancelled_) return;
    report(State::preparing, std::nullopt);
    socket_->startServerEncryption();
}

void QtConnection::report(State state, std::optional<NetworkError> error) {
    // The handler may release the last outside reference; this one keeps the object alive until
    // the handler returns.
    auto keep = shared_from_this();
    if (stateHandler_) stateHandler_(state, error);
}

void QtConnection::failed(QAbstractSocket::SocketError error) {
    if (cancelled_ || !socket_) return;
    NetworkError reported{isTlsError(error) ? NetworkError::Kind::tls : NetworkError::Kind::other,
                          socket_->errorString().toStdString()};
    if (!encrypted_) {
        // A handshake that breaks off (peer gone, protocol refused) is a TLS failure of this
        // connection, whatever the socket calls it.
        reported.kind = NetworkError::Kind::tls;
        report(State::failed, reported);
        return;
    }
    // A peer that closes is not reported as a failed state. The receiver learns of it through its
    // read, after bytes already buffered have been used.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        if (!readError_) readError_ = reported;
        pump();
        return;
    }
    if (!readError_) readError_ = reported;
    report(State::failed, reported);
}

void QtConnection::receive(std::size_t count, ReceiveCompletion completion) {
    // There is room for one request: a new call replaces the count, partial bytes and completion
    // of an unfinished one, so callers wait for each to complete.
    wanted_ = count;
    partial_.clear();
    partial_.reserve(count);
    receiveCompletion_ = std::move(completion);
    schedulePump();  // never complete inside receive(): the caller may be in a completion
}

void QtConnection::schedulePump() {
    if (pumpScheduled_ || !socket_) return;
    // Several requests before the event loop runs share one queued pump. The flag is cleared
    // before pumping so that a completion that calls receive() can schedule the next.
    pumpScheduled_ = true;
    std::weak_ptr<QtConnection> weak = weak_from_this();
    QMetaObject::invokeMethod(socket_.data(), [weak] {
        if (auto self = weak.lock()) {
            self->pumpScheduled_ = false;
            self->pump();
        }
    }, Qt::QueuedConnection);
}

void QtConnection::pump() {
    if (!receiveCompletion_ || cancelled_ || !socket_ || !encrypted_) return;
    auto keep = shared_from_this();
    const qint64 missing = static_cast<qint64>(wanted_ - partial_.size());
    // Takes no more than the request lacks and leaves the rest in the socket. With 10 wanted, 4
    // held and 9 available, it reads 6 and leaves 3.
    const qint64 take = std::min(missing, socket_->bytesAvailable());
    if (take > 0) {
        const std::size_t at = partial_.size();
        partial_.resize(at + static_cast<std::size_t>(take));
        const qint64 got = socket_->read(reinterpret_cast<char*>(partial_.data() + at), take);
        // Shrinks the buffer to what was really read; an error result of -1 counts as nothing.
        partial_.resize(at + static_cast<std::size_t>(std::max<qint64>(got, 0)));
    }
    // Checked before the error, so a request that can be filled succeeds even after the stream has
    // ended. A request for 0 bytes completes here too.
    if (partial_.size() == wanted_) {
        finishReceive(std::nullopt);
    } else if (readError_) {
        finishReceive(readError_);
    }
}

void QtConnection::finishReceive(std::optional<NetworkError> error) {
    // Both members are emptied before the call because the completion may start the next receive,
    // which fills them again.
    auto completion = std::exchange(receiveCompletion_, nullptr);
    Bytes bytes = std::exchange(partial_, {});
    completion(std::move(bytes), error);
}

void QtConnection::send(Bytes bytes, SendCompletion completion) {
    if (cancelled_ || !socket_) return;
    const qint64 size = static_cast<qint64>(bytes.size());
    const qint64 accepted = socket_->write(reinterpret_cast<const char*>(bytes.data()), size);
    if (accepted != size) {
        std::weak_ptr<QtConnection> weak = weak_from_this();
        NetworkError error{NetworkError::Kind::other, socket_->errorString().toStdString()};
        // The failure is delivered from the event loop, so this completion never runs inside
        // send().
        QMetaObject::invokeMethod(socket_.data(), [weak, completion = std::move(completion), error] {
            if (weak.lock()) completion(error);
        }, Qt::QueuedConnection);
        return;
    }
    queued_ += size;
    // The end is a running total, not a length: sends of 100 and 50 bytes end at 100 and 150, so
    // 120 bytes written complete the first alone.
    sends_.push_back({queued_, std::move(completion)});
}

void QtConnection::written(qint64 count) {
    auto keep = shared_from_this();
    written_ += count;
    while (!sends_.empty() && sends_.front().end <= written_ && !cancelled_) {
        auto completion = std::move(sends_.front().completion);
        // Removed before its completion runs, since that may queue another send or cancel, which
        // clears the queue.
        sends_.pop_front();
        completion(std::nullopt);
    }
}

void QtConnection::cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    // Pending completions are discarded without being called; the owner hears of the cancellation
    // through the state handler.
    receiveCompletion_ = nullptr;
    sends_.clear();
    if (socket_) abortSoon(socket_.data(), false);
    std::weak_ptr<QtConnection> weak = weak_from_this();
    if (!socket_) return;
    // Queued after the abort, so the socket is already aborted when the handler hears of it.
    // Nothing is reported if the connection is gone by then.
    QMetaObject::invokeMethod(socket_.data(), [weak] {
        if (auto self = weak.lock()) {
            if (self->stateHandler_) self->stateHandler_(State::cancelled, std::nullopt);
        }
    }, Qt::QueuedConnection);
}

}  // namespace tidewell
