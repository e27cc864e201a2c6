#include "linux/common/net/qt_connection.h"

#include <QHostAddress>
#include <QMetaObject>
#include <sys/socket.h>

namespace tidewell::common {

namespace {

bool isTlsError(QAbstractSocket::SocketError error) {
    return error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError ||
           error == QAbstractSocket::SslInvalidUserDataError;
}

}  // namespace

std::shared_ptr<QtConnection> QtConnection::adopt(QSslSocket* socket) {
    std::shared_ptr<QtConnection> connection(new QtConnection(socket));
    connection->wire();
    return connection;
}

QtConnection::~QtConnection() {
    if (!socket_) return;
    socket_->disconnect();
    socket_->abort();
    socket_->deleteLater();
}

void QtConnection::wire() {
    std::weak_ptr<QtConnection> weak = weak_from_this();
    QSslSocket* socket = socket_.data();
    auto on = [weak](auto action) {
        return [weak, action](auto... args) {
            if (auto self = weak.lock(); self && !self->cancelled_) {
                action(*self, args...);
                self->schedule();
            }
        };
    };
    QObject::connect(socket, &QSslSocket::encrypted, socket, on([](QtConnection& self) {
        self.encrypted_ = true;
        self.states_.emplace_back(State::ready, std::nullopt);
    }));
    QObject::connect(socket, &QIODevice::readyRead, socket, on([](QtConnection&) {}));
    // bytesWritten counts plain bytes once encrypted into the socket's own buffer;
    // encryptedBytesWritten counts what the system took. A send is done only after both.
    QObject::connect(socket, &QIODevice::bytesWritten, socket,
                     on([](QtConnection& self, qint64 count) { self.written_ += count; }));
    QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket,
                     on([](QtConnection& self, qint64 count) { self.encryptedWritten_ += count; }));
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket,
                     on([](QtConnection& self, QAbstractSocket::SocketError error) { self.failed(error); }));
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, on([](QtConnection& self) {
        if (!self.readError_) self.readError_ = NetworkError{NetworkError::Kind::other, "The connection was closed."};
    }));
}

void QtConnection::setStateHandler(StateHandler handler) { stateHandler_ = std::move(handler); }

void QtConnection::start() {
    if (!socket_ || cancelled_) return;
    states_.emplace_back(State::preparing, std::nullopt);
    socket_->startServerEncryption();
    schedule();
}

void QtConnection::failed(QAbstractSocket::SocketError error) {
    // readArrived() asks for more without waiting; finding nothing is not a failure.
    if (error == QAbstractSocket::SocketTimeoutError) return;
    NetworkError reported{isTlsError(error) ? NetworkError::Kind::tls : NetworkError::Kind::other,
                          socket_->errorString().toStdString()};
    if (!encrypted_) {
        // A handshake that breaks off (peer gone, protocol refused) is a TLS failure of this
        // connection, whatever the socket calls it.
        reported.kind = NetworkError::Kind::tls;
        states_.emplace_back(State::failed, reported);
        return;
    }
    if (!readError_) readError_ = reported;
    if (error != QAbstractSocket::RemoteHostClosedError) states_.emplace_back(State::failed, reported);
}

void QtConnection::receive(std::size_t count, ReceiveCompletion completion) {
    wanted_ = count;
    partial_.clear();
    partial_.reserve(count);
    receiveCompletion_ = std::move(completion);
    schedule();  // never complete inside receive(): the caller may be in a completion
}

void QtConnection::schedule() {
    if (scheduled_ || !socket_ || cancelled_) return;
    scheduled_ = true;
    std::weak_ptr<QtConnection> weak = weak_from_this();
    QMetaObject::invokeMethod(socket_.data(), [weak] {
        if (auto self = weak.lock()) {
            self->scheduled_ = false;
            self->service();
        }
    }, Qt::QueuedConnection);
}

void QtConnection::service() {
    auto keep = shared_from_this();
    if (finishing_) {
        closeWhenFlushed();
        return;
    }
    while (!states_.empty() && !cancelled_) {
        auto [state, error] = states_.front();
        states_.pop_front();
        if (stateHandler_) stateHandler_(state, error);
    }
    completeSends();
    pump();
}

void QtConnection::completeSends() {
    if (cancelled_ || !socket_) return;
    // Runs from the event loop, after QSslSocket has moved everything it encrypted out of
    // OpenSSL into the plain socket's buffer, so the mark covers all of it. (Inside the
    // bytesWritten signal the encrypted bytes are not in that buffer yet.)
    if (written_ > marked_) {
        marks_.push_back({written_, encryptedWritten_ + socket_->encryptedBytesToWrite()});
        marked_ = written_;
    }
    while (!sends_.empty() && !cancelled_) {
        while (!marks_.empty() && marks_.front().plain < sends_.front().end) marks_.pop_front();
        if (marks_.empty() || marks_.front().encrypted > encryptedWritten_) return;
        auto completion = std::move(sends_.front().completion);
        sends_.pop_front();
        completion(std::nullopt);
    }
}

void QtConnection::closeWhenFlushed() {
    if (cancelled_ || !socket_) return;
    bool broken = false;
    for (const auto& [state, error] : states_) broken = broken || state == State::failed;
    states_.clear();
    // Unread bytes at close() make the kernel answer with a reset, which can destroy the last
    // thing sent before the peer has read it: read and discard until the peer closes.
    if (socket_->bytesAvailable() > 0) socket_->skip(socket_->bytesAvailable());
    if (!shutDown_ && socket_->bytesToWrite() == 0 && socket_->encryptedBytesToWrite() == 0) {
        shutDown_ = true;
        ::shutdown(static_cast<int>(socket_->socketDescriptor()), SHUT_WR);
    }
    if (broken || (shutDown_ && readError_)) cancel();
}

void QtConnection::finish() {
    if (cancelled_ || finishing_ || !socket_) return;
    finishing_ = true;
    receiveCompletion_ = nullptr;
    sends_.clear();
    schedule();
}

void QtConnection::readArrived() {
    if (cancelled_ || finishing_ || !socket_ || !encrypted_) return;
    auto keep = shared_from_this();
    int rounds = 0;
    while (receiveCompletion_ && !cancelled_ && socket_) {
        const qint64 before = receives_;
        pump();
        if (receives_ != before) continue;
        // The buffered bytes do not complete the receive: take what the system holds, once
        // per round, without waiting.
        if (++rounds > arrivedRounds) return;
        if (!socket_->waitForReadyRead(0)) {
            pump();  // an end already there (the peer closed) is delivered too
            return;
        }
    }
}

std::string QtConnection::remoteAddress() const {
    if (!socket_) return {};
    const QHostAddress address = socket_->peerAddress();
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return (mapped ? QHostAddress(v4) : address).toString().toStdString();
}

void QtConnection::pump() {
    if (!receiveCompletion_ || cancelled_ || !socket_ || !encrypted_) return;
    const qint64 missing = static_cast<qint64>(wanted_ - partial_.size());
    const qint64 take = std::min(missing, socket_->bytesAvailable());
    if (take > 0) {
        const std::size_t at = partial_.size();
        partial_.resize(at + static_cast<std::size_t>(take));
        const qint64 got = socket_->read(reinterpret_cast<char*>(partial_.data() + at), take);
        partial_.resize(at + static_cast<std::size_t>(std::max<qint64>(got, 0)));
    }
    if (partial_.size() == wanted_) {
        finishReceive(std::nullopt);
    } else if (readError_) {
        finishReceive(readError_);
    }
}

void QtConnection::finishReceive(std::optional<NetworkError> error) {
    auto completion = std::exchange(receiveCompletion_, nullptr);
    Bytes bytes = std::exchange(partial_, {});
    ++receives_;
    completion(std::move(bytes), error);
}

void QtConnection::send(Bytes bytes, SendCompletion completion) {
    if (cancelled_ || finishing_ || !socket_) return;
    const qint64 size = static_cast<qint64>(bytes.size());
    if (socket_->write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        NetworkError error{NetworkError::Kind::other, socket_->errorString().toStdString()};
        std::weak_ptr<QtConnection> weak = weak_from_this();
        QMetaObject::invokeMethod(socket_.data(), [weak, completion = std::move(completion), error] {
            if (auto self = weak.lock(); self && !self->cancelled_) completion(error);
        }, Qt::QueuedConnection);
        return;
    }
    queued_ += size;
    sends_.push_back({queued_, std::move(completion)});
}

void QtConnection::cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    receiveCompletion_ = nullptr;
    sends_.clear();
    marks_.clear();
    states_.clear();
    if (!socket_) return;
    socket_->disconnect();
    socket_->abort();
    std::weak_ptr<QtConnection> weak = weak_from_this();
    QMetaObject::invokeMethod(socket_.data(), [weak] {
        if (auto self = weak.lock(); self && self->stateHandler_) self->stateHandler_(State::cancelled, std::nullopt);
    }, Qt::QueuedConnection);
}

}  // namespace tidewell::common
