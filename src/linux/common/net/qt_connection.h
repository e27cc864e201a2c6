#pragma once
// One accepted QSslSocket as a Connection.
#include <QPointer>
#include <QSslSocket>
#include <deque>

#include "core/platform/network.h"

namespace tidewell::common {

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
    void finish() override;
    void readArrived() override;
    std::string remoteAddress() const override;

    // How many times readArrived() asks the socket for more without waiting: each round takes
    // at most the read buffer, so a peer that keeps sending cannot hold the caller for long.
    static constexpr int arrivedRounds = 64;

private:
    explicit QtConnection(QSslSocket* socket) : socket_(socket) {}
    void wire();
    // Socket signals only record what happened and schedule service(); completions and state
    // reports run from there, outside QSslSocket's own code, so that an owner may cancel (abort)
    // the socket from any of them.
    void schedule();
    void service();
    void pump();
    void completeSends();
    void closeWhenFlushed();
    void failed(QAbstractSocket::SocketError error);
    void finishReceive(std::optional<NetworkError> error);

    struct PendingSend {
        qint64 end;  // plain bytes written in total once this send is encrypted
        SendCompletion completion;
    };
    // Where the encrypted stream stood once the plain stream had been encrypted up to `plain`:
    // every plain byte up to there has left the process once `encrypted` bytes have.
    struct Mark {
        qint64 plain;
        qint64 encrypted;
    };

    QPointer<QSslSocket> socket_;
    StateHandler stateHandler_;
    ReceiveCompletion receiveCompletion_;
    std::size_t wanted_ = 0;
    Bytes partial_;
    std::optional<NetworkError> readError_;  // the stream ended or broke; later reads get it
    std::deque<PendingSend> sends_;
    std::deque<Mark> marks_;
    qint64 queued_ = 0;
    qint64 written_ = 0;            // plain bytes encrypted (bytesWritten)
    qint64 marked_ = 0;             // plain bytes covered by the newest mark
    qint64 encryptedWritten_ = 0;   // encrypted bytes taken by the system (encryptedBytesWritten)
    qint64 receives_ = 0;           // receive completions so far
    bool finishing_ = false;
    bool shutDown_ = false;
    bool encrypted_ = false;
    bool cancelled_ = false;
    bool scheduled_ = false;
    std::deque<std::pair<State, std::optional<NetworkError>>> states_;
};

}  // namespace tidewell::common
