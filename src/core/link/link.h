#pragma once
// One accepted TLS connection from a device, bound to one pairing: the challenge handshake,
// then packets both ways with a cap on unacknowledged sends. It ends exactly once and says why.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/loop.h"
#include "core/platform/network.h"
#include "core/protocol/packet.h"
#include "core/protocol/records.h"
#include "core/sharing/parts.h"

namespace tidewell {

// The reason texts a link ends with; worded for the device's user.
namespace linkReason {
inline constexpr std::string_view disconnected = "Disconnected";
inline constexpr std::string_view notAuthorisedInTime =
    "Couldn’t reach the Mac. Check sharing, Local Network access and the selected route.";
inline constexpr std::string_view tlsFailed =
    "Couldn’t verify this Mac. Pair it again if its identity changed.";
inline constexpr std::string_view handshakeWriteFailed = "Couldn’t authorize the connection.";
inline constexpr std::string_view responseIncomplete = "Authorization failed. Pair again on the Mac.";
inline constexpr std::string_view unrecognizedDevice = "Unrecognized device.";
inline constexpr std::string_view connectionEnded = "Connection ended.";
inline constexpr std::string_view unrecognizedData = "Unrecognized data. Check both app versions.";
inline constexpr std::string_view overloaded = "Connection overloaded.";
}  // namespace linkReason

// The challenge exchange inside TLS, shared with the device side.
namespace handshake {
inline constexpr std::size_t challengeSize = 32;
inline constexpr std::size_t responseSize = 32;
inline constexpr std::uint8_t acceptanceMarker = 0x01;
}  // namespace handshake

class Link : public PeerLink, public std::enable_shared_from_this<Link> {
public:
    static constexpr Loop::Seconds authorisationTimeout = 12.0;
    // An accepted connection holds one of the controller's few pending places; one that has
    // not even completed TLS by then is not a device that is about to speak.
    static constexpr Loop::Seconds tlsTimeout = 3.0;
    static constexpr Loop::Seconds finishCancelDelay = 1.0;
    static constexpr int maxPending = 128;  // outstanding sends; one more ends the link
    // Bytes of outstanding sends: a few large pictures held for a device that does not read
    // would otherwise weigh far more than the count suggests. A send that would pass this ends
    // the link the same way. (Larger than any one packet.)
    static constexpr std::size_t maxPendingBytes = 16 * 1024 * 1024;

    // Must be owned by a std::shared_ptr (callbacks hold it weakly). Starts nothing.
    Link(std::shared_ptr<Connection> connection, Endpoint accepting, Loop& loop);
    ~Link() override;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Called once, when the device has been authorised.
    std::function<void()> ready = [] {};
    // receive: every packet read after authorisation, in order. ended: exactly once.

    // Starts the connection, the 3-second TLS timeout and the 12-second authorisation timeout.
    // Call once.
    void start() override;
    // Queues a packet; dropped unless connected. Failures end the link.
    void sendPacket(const Packet& packet) override;
    // Sends goodbye(reason) when connected, then ends the link; otherwise close(reason).
    void finish(const std::string& reason) override;
    // Ends the link at once (if not ended already).
    void close(const std::string& reason) override;
    // Delivers, before returning, the packets whose bytes have already arrived.
    void readArrived() override;

    const std::shared_ptr<Connection>& socket() const { return socket_; }
    const Endpoint& peer() const { return peer_; }
    bool startedTLS() const { return startedTLS_; }
    bool connected() const { return connected_; }
    bool closed() const { return closed_; }
    int pending() const { return pending_; }
    std::size_t pendingBytes() const { return pendingBytes_; }

private:
    void stateChanged(Connection::State state, const std::optional<NetworkError>& error);
    void authorize();
    void writeHandshake(Bytes bytes);
    using Continuation = std::function<void(Link&, Bytes)>;
    void receiveExact(std::size_t count, Continuation then, std::string_view failure);
    void read(std::size_t count, bool header);
    void received(Bytes bytes, bool header);
    void endOnce(const std::string& reason);

    std::shared_ptr<Connection> socket_;
    Endpoint peer_;
    Loop& loop_;
    bool startedTLS_ = false;
    bool connected_ = false;
    bool closed_ = false;
    int pending_ = 0;
    std::size_t pendingBytes_ = 0;
    std::unique_ptr<Timer> authorisationTimer_;
    std::unique_ptr<Timer> tlsTimer_;
    bool farewell_ = false;  // finish() owns the connection's cancel from then on
};

}  // namespace tidewell
