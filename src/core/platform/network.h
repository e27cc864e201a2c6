#pragma once
// TLS listeners and their accepted connections: exactly what a Link and the controller need.
// Real: Qt Network (QTcpServer + QSslSocket). Tests: tests/fakes/fake_network.h.
// All handlers and completions arrive on the main thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/protocol/bytes.h"

namespace tidewell {

// What the network layer reports when something goes wrong: whether TLS itself failed (bad
// handshake, refused certificate, protocol version) and the system's own description.
struct NetworkError {
    enum class Kind { tls, other };
    Kind kind = Kind::other;
    std::string description;
    bool operator==(const NetworkError&) const = default;
};

// The host's certificate and private key, as the TLS stack takes them.
struct TlsIdentity {
    Bytes certificateDer;  // X.509 v3, DER
    Bytes privateKeyDer;   // PKCS#8 PrivateKeyInfo, DER; a secret: never logged or stored
};

// One accepted TCP+TLS connection. Owned by exactly one Link; cancel() releases it.
class Connection {
public:
    enum class State { setup, preparing, ready, waiting, failed, cancelled };
    using StateHandler = std::function<void(State, const std::optional<NetworkError>&)>;
    // Exactly `count` bytes, or fewer together with an error (or none at end of stream).
    using ReceiveCompletion = std::function<void(Bytes, const std::optional<NetworkError>&)>;
    // Called once the last byte has left the process for the system's socket, or with the error
    // that stopped it. Bytes still buffered in the process do not count: the number of
    // uncompleted sends is the back-pressure of a peer that reads slowly or not at all.
    using SendCompletion = std::function<void(const std::optional<NetworkError>&)>;

    virtual ~Connection() = default;

    // Set before start(). Reports ready once the TLS handshake has completed.
    virtual void setStateHandler(StateHandler handler) = 0;
    virtual void start() = 0;
    // One outstanding receive at a time.
    virtual void receive(std::size_t count, ReceiveCompletion completion) = 0;
    // One complete message; its bytes belong to the connection from here on.
    virtual void send(Bytes bytes, SendCompletion completion) = 0;
    // Closes at once; the state handler then reports cancelled (once). Idempotent. Whatever is
    // still unsent may be lost.
    virtual void cancel() = 0;
    // Closes politely: everything already sent is delivered before the end of the stream, and
    // what the peer still sends is read and discarded until it closes too, which then releases
    // the connection. No completion or state is reported from here on; the owner bounds the
    // wait with cancel().
    virtual void finish() = 0;
    // Completes the outstanding receive, and those issued from its completions, from bytes that
    // have already arrived (or with the error of an end that has), without waiting for more. For an owner that wants to judge a peer
    // by what it sent, after the main thread was held up.
    virtual void readArrived() = 0;
    // The peer's network address as text ("127.0.0.2", "fe80::1"); empty when unknown.
    virtual std::string remoteAddress() const = 0;
};

// A TLS listener on one port.
class Listener {
public:
    enum class State { ready, failed, cancelled };
    // port is set for ready; error for failed.
    struct Event {
        State state = State::ready;
        std::optional<std::uint16_t> port;
        std::string error;
    };
    using StateHandler = std::function<void(const Event&)>;
    using ConnectionHandler = std::function<void(std::shared_ptr<Connection>)>;

    virtual ~Listener() = default;

    // Both set before start().
    virtual void setStateHandler(StateHandler handler) = 0;
    virtual void setNewConnectionHandler(ConnectionHandler handler) = 0;
    // Binds and listens; a port in use is reported as failed through the state handler.
    virtual void start() = 0;
    // Stops listening; connections already handed out are not touched. Idempotent.
    virtual void cancel() = 0;
};

// The parameters of every pairing's listener: TLS 1.3 at least, the host identity as local
// identity, no client certificate asked, TCP_NODELAY, keepalive idle 10 s with 3 probes,
// address reuse.
struct ListenerParameters {
    std::uint16_t port = 0;     // 0 lets the system choose
    bool loopbackOnly = false;  // local test mode
    std::shared_ptr<const TlsIdentity> identity;
};

// Thrown by Network::listen when a listener cannot even be created (for example an identity
// the TLS stack refuses). what() is the system's description.
class ListenerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Network {
public:
    virtual ~Network() = default;
    // A listener, not yet started. Throws ListenerError.
    virtual std::shared_ptr<Listener> listen(const ListenerParameters& parameters) = 0;
};

}  // namespace tidewell
