#pragma once
// One accepted QSslSocket as a Connection.
#include <QPointer>
#include <QSslSocket>
#include <deque>

#include "platform/network.h"

namespace tidewell {

class QtConnection : public Connection, public std::enable_shared_from_this<QtConnection> {
public:
    // Takes ownership of a socket that carries its descriptor and TLS configuration already.
    static std::shared_ptr<QtConnection> adopt(QSslSocket* socket);
    ~QtConnection() override;

    void setStateHandler(StateHandler handler) override;
    void start() override;
    void receive(std::size_t count, ReceiveCompletion completion) override;
    void send(Bytes bytes, SendCompletion completion) override;
    void cancel() override;

private:
    explicit QtConnection(QSslSocket* socket) : socket_(socket) {}
    void wire();
    void pump();
    void schedulePump();
    void written(qint64 count);
    void failed(QAbstractSocket::SocketError error);
    void report(State state, std::optional<NetworkError> error);
    void finishReceive(std::optional<NetworkError> error);

    struct PendingSend {
        qint64 end;  // total bytes written once this send is in the kernel
        SendCompletion completion;
    };

    QPointer<QSslSocket> socket_;
    StateHandler stateHandler_;
    ReceiveCompletion receiveCompletion_;
    std::size_t wanted_ = 0;
    Bytes partial_;
    std::optional<NetworkError> readError_;  // the stream ended or broke; later reads get it
    std::deque<PendingSend> sends_;
    qint64 queued_ = 0;
    qint64 written_ = 0;
    bool encrypted_ = false;
    bool cancelled_ = false;
    bool pumpScheduled_ = false;
};

}  // namespace tidewell
