#pragma once
// The device's end of a link, written apart from the host's so that each checks the other:
// a TLS 1.3 client that accepts only the certificate whose public key has the pinned SHA-256,
// answers the challenge with the pairing key, waits for the acceptance marker, then carries
// packets. Blocking I/O on one thread.
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/protocol/bytes.h"
#include "core/protocol/packet.h"

struct ssl_st;
struct ssl_ctx_st;

namespace tidewell::device {

class DeviceError : public std::runtime_error {
public:
    enum class Kind {
        unreachable,   // no TCP connection (refused, unresolvable, timed out)
        pinRefused,    // the server's key is not the pinned one
        tlsFailed,     // TLS failed for another reason (for example TLS below 1.3 offered)
        keyRefused,    // the host closed instead of accepting the challenge response
        closed,        // the connection ended
        protocol,      // bytes that are not a packet
    };
    DeviceError(Kind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

struct Target {
    std::string host;
    std::uint16_t port = 0;
    Bytes pin;  // SHA-256 of the server's uncompressed P-256 public point
    Bytes key;  // the pairing key the challenge is answered with
};

class DeviceLink {
public:
    // Connects, checks the pin, answers the challenge and waits for the marker. Throws DeviceError.
    static std::unique_ptr<DeviceLink> open(const Target& target,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(15));
    ~DeviceLink();

    void send(const Packet& packet);
    void sendRaw(const Bytes& bytes);
    // The next packet, or nothing when none arrived within `timeout`. Throws DeviceError.
    std::optional<Packet> receive(std::chrono::milliseconds timeout);
    // True when bytes are waiting, without blocking.
    bool readable(std::chrono::milliseconds timeout);
    int descriptor() const { return fd_; }

    // Lower-level steps, for tests that misbehave on purpose.
    static std::unique_ptr<DeviceLink> connectTls(const Target& target, std::chrono::milliseconds timeout);
    Bytes readExact(std::size_t count);  // throws DeviceError(closed) on a short read
    void authenticate(const Bytes& key);
    void closeWrite();

private:
    DeviceLink(int fd, ssl_ctx_st* context, ssl_st* ssl) : fd_(fd), context_(context), ssl_(ssl) {}
    int fd_;
    ssl_ctx_st* context_;
    ssl_st* ssl_;
};

// SHA-256 of the uncompressed EC public point in a DER certificate; empty if it has none.
Bytes pinOfCertificate(const Bytes& der);

}  // namespace tidewell::device
