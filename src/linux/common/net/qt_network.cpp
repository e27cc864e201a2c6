#include "linux/common/net/qt_network.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMetaObject>
#include <QTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <unistd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "linux/common/net/qt_connection.h"

namespace tidewell::common {

namespace {

constexpr int keepaliveIdleSeconds = 10;
constexpr int keepaliveProbes = 3;

QByteArray bytesOf(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QSslConfiguration tlsConfiguration(const TlsIdentity& identity) {
    const QSslCertificate certificate(bytesOf(identity.certificateDer), QSsl::Der);
    const QSslKey key(bytesOf(identity.privateKeyDer), QSsl::Ec, QSsl::Der, QSsl::PrivateKey);
    if (certificate.isNull()) throw ListenerError("The host certificate could not be read.");
    if (key.isNull()) throw ListenerError("The host key could not be read.");
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_3OrLater);
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    // The device proves itself with the challenge inside TLS, not with a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

void setTcpOptions(qintptr descriptor) {
    const int on = 1;
    const int fd = static_cast<int>(descriptor);
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &keepaliveIdleSeconds, sizeof keepaliveIdleSeconds);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &keepaliveProbes, sizeof keepaliveProbes);
}

class Server : public QTcpServer {
public:
    std::function<void(qintptr)> incoming;

protected:
    void incomingConnection(qintptr descriptor) override { incoming(descriptor); }
};

class QtListener : public Listener, public std::enable_shared_from_this<QtListener> {
public:
    QtListener(ListenerParameters parameters, QSslConfiguration configuration)
        : parameters_(std::move(parameters)), configuration_(std::move(configuration)), server_(new Server) {}

    ~QtListener() override {
        server_->close();
        server_->incoming = [](qintptr descriptor) { ::close(static_cast<int>(descriptor)); };
        server_->deleteLater();
    }

    void setStateHandler(StateHandler handler) override { stateHandler_ = std::move(handler); }
    void setNewConnectionHandler(ConnectionHandler handler) override { connectionHandler_ = std::move(handler); }

    void start() override {
        std::weak_ptr<QtListener> weak = weak_from_this();
        server_->incoming = [weak](qintptr descriptor) {
            auto self = weak.lock();
            if (!self || self->cancelled_) {
                ::close(static_cast<int>(descriptor));
                return;
            }
            self->accept(descriptor);
        };
        QObject::connect(server_, &QTcpServer::acceptError, server_, [weak](QAbstractSocket::SocketError error) {
            if (auto self = weak.lock()) self->acceptFailed(error);
        });
        // QTcpServer sets SO_REUSEADDR on the listening socket itself on Unix.
        const QHostAddress address = parameters_.loopbackOnly ? QHostAddress(QHostAddress::LocalHost)
                                                              : QHostAddress(QHostAddress::Any);
        Event event;
        if (server_->listen(address, parameters_.port)) {
            event = {State::ready, static_cast<std::uint16_t>(server_->serverPort()), {}};
        } else {
            event = {State::failed, std::nullopt, server_->errorString().toStdString()};
        }
        deliver(event);
    }

    void cancel() override {
        if (cancelled_) return;
        cancelled_ = true;
        server_->close();
        deliver({State::cancelled, std::nullopt, {}});
    }

private:
    // QTcpServer stops accepting after any error but a transient one. Running out of
    // descriptors or memory passes, as does a connection the peer aborted before it was taken;
    // anything else, or a shortage that lasts, fails the listener.
    void acceptFailed(QAbstractSocket::SocketError error) {
        if (cancelled_ || failed_) return;
        if (!failingSince_.isValid()) failingSince_.start();
        const bool passing =
            error == QAbstractSocket::SocketResourceError || error == QAbstractSocket::NetworkError;
        if (!passing || failingSince_.elapsed() > QtNetwork::acceptGiveUpMs) {
            failed_ = true;
            const std::string reason = server_->errorString().toStdString();
            server_->close();
            deliver({State::failed, std::nullopt, reason});
            return;
        }
        std::weak_ptr<QtListener> weak = weak_from_this();
        QTimer::singleShot(QtNetwork::acceptPauseMs, server_, [weak] {
            auto self = weak.lock();
            if (self && !self->cancelled_ && !self->failed_) self->server_->resumeAccepting();
        });
    }

    // State events arrive from the event loop, never inside start() or cancel().
    void deliver(Event event) {
        std::weak_ptr<QtListener> weak = weak_from_this();
        QMetaObject::invokeMethod(server_, [weak, event] {
            auto self = weak.lock();
            if (!self || !self->stateHandler_) return;
            if (self->cancelled_ && event.state != State::cancelled) return;
            self->stateHandler_(event);
        }, Qt::QueuedConnection);
    }

    void accept(qintptr descriptor) {
        failingSince_.invalidate();
        auto* socket = new QSslSocket;
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            ::close(static_cast<int>(descriptor));
            return;
        }
        setTcpOptions(descriptor);
        socket->setReadBufferSize(QtNetwork::readBufferSize);
        socket->setSslConfiguration(configuration_);
        auto connection = QtConnection::adopt(socket);
        if (connectionHandler_) connectionHandler_(connection);
    }

    ListenerParameters parameters_;
    QSslConfiguration configuration_;
    Server* server_;
    StateHandler stateHandler_;
    ConnectionHandler connectionHandler_;
    bool cancelled_ = false;
    bool failed_ = false;
    QElapsedTimer failingSince_;  // the first accept error since the last accepted connection
};

}  // namespace

std::shared_ptr<Listener> QtNetwork::listen(const ListenerParameters& parameters) {
    if (!parameters.identity) throw ListenerError("No host identity.");
    if (!QSslSocket::supportsSsl()) throw ListenerError("TLS is not available.");
    return std::make_shared<QtListener>(parameters, tlsConfiguration(*parameters.identity));
}

}  // namespace tidewell::common
