/*
 * Runs a device connection as a chain of socket callbacks: the ready state starts the challenge
 * exchange, a valid response opens the packet loop, and the loop alternates a 4-byte header read
 * with a body read. Socket callbacks reach the link through weak pointers, and no new read starts
 * once closed_ is set. Failures go through close(), which cancels the socket, while finish() hands
 * the socket to a Farewell so a last packet can leave. Both set closed_ before they report the end
 * through endOnce().
 */
#include "core/link/link.h"

#include <utility>

#include "core/link/challenge.h"
#include "core/platform/weakly.h"

namespace tidewell {

namespace {

// After finish() the goodbye must still reach the device even when the owner lets go of the
// link at once (the session is cleaned up right after finishing it), so the connection outlives
// the link: it closes politely once the goodbye is out and the device has closed too, and is
// cancelled a second later at the latest.
struct Farewell {
    std::shared_ptr<Connection> socket;
    std::unique_ptr<Timer> timer;
};

}  // namespace

Link::Link(std::shared_ptr<Connection> connection, Endpoint accepting, Loop& loop)
    : socket_(std::move(connection)), peer_(std::move(accepting)), loop_(loop) {}

Link::~Link() {
    // After finish() the Farewell holds the socket and cancels it; a cancel here could cut off the
    // goodbye.
    if (!farewell_) socket_->cancel();
}

void Link::start() {
    std::weak_ptr<Link> weak = weak_from_this();
    socket_->setStateHandler(weakly(weak, &Link::stateChanged));
    socket_->start();
    tlsTimer_ = loop_.after(tlsTimeout, [weak] {
        auto self = weak.lock();
        if (self && !self->startedTLS_ && !self->closed_) self->close(std::string(linkReason::notAuthorisedInTime));
    });
    // Both timeouts count from start(): a connection that becomes ready after 2.5 seconds has 9.5
    // left to answer the challenge.
    authorisationTimer_ = loop_.after(authorisationTimeout, [weak] {
        auto self = weak.lock();
        if (self && !self->connected_ && !self->closed_) self->close(std::string(linkReason::notAuthorisedInTime));
    });
}

void Link::stateChanged(Connection::State state, const std::optional<NetworkError>& error) {
    // close() sets closed_ before it cancels the socket, so the cancelled state it causes stops
    // here and cannot report a second reason.
    if (closed_) return;
    const bool tls = error && error->kind == NetworkError::Kind::tls;
    switch (state) {
        case Connection::State::ready:
            authorize();
            break;
        case Connection::State::waiting:
            // Other errors leave the connection waiting; until it has been ready once, the TLS
            // timeout still bounds the wait.
            if (tls) close(std::string(linkReason::tlsFailed));
            break;
        case Connection::State::failed:
            if (tls) {
                close(std::string(linkReason::tlsFailed));
            } else {
                close(error ? error->description : std::string(linkReason::connectionEnded));
            }
            break;
        case Connection::State::cancelled:
            close(std::string(linkReason::disconnected));
            break;
        case Connection::State::setup:
        case Connection::State::preparing:
            break;
    }
}

void Link::authorize() {
    // A repeated ready state must not send a second challenge while the first response is being
    // read.
    if (startedTLS_) return;
    startedTLS_ = true;
    tlsTimer_.reset();
    Bytes challenge = randomBytes(handshake::challengeSize);
    writeHandshake(challenge);
    receiveExact(
        handshake::responseSize,
        [challenge](Link& link, Bytes response) {
            if (!challenge::verify(link.peer_.key, challenge, response)) {
                link.close(std::string(linkReason::unrecognizedDevice));
                return;
            }
            // The order matters: the marker is queued ahead of any packet, and connected_ is set
            // before ready() because sendPacket() drops everything until then. ready() may also
            // close the link, hence the check before the first header read.
            link.writeHandshake(Bytes{handshake::acceptanceMarker});
            link.connected_ = true;
            link.ready();
            if (!link.closed_) link.read(4, true);
        },
        linkReason::responseIncomplete);
}

void Link::writeHandshake(Bytes bytes) {
    std::weak_ptr<Link> weak = weak_from_this();
    socket_->send(std::move(bytes), [weak](const std::optional<NetworkError>& error) {
        auto self = weak.lock();
        if (self && error && !self->closed_) self->close(std::string(linkReason::handshakeWriteFailed));
    });
}

void Link::receiveExact(std::size_t count, Continuation then, std::string_view failure) {
    std::weak_ptr<Link> weak = weak_from_this();
    socket_->receive(count, [weak, count, then = std::move(then), failure](
                                Bytes bytes, const std::optional<NetworkError>& error) {
        auto self = weak.lock();
        if (!self || self->closed_) return;
        // The end-of-stream flag is not consulted: only a full, clean read counts.
        if (error || bytes.empty() || bytes.size() != count) {
            self->close(std::string(failure));
            return;
        }
        // The continuation gets the link as an argument instead of capturing it, so a pending read
        // does not keep the link alive; self holds it during the call.
        then(*self, std::move(bytes));
    });
}

void Link::read(std::size_t count, bool header) {
    receiveExact(
        count, [header](Link& link, Bytes bytes) { link.received(std::move(bytes), header); },
        linkReason::connectionEnded);
}

void Link::received(Bytes bytes, bool header) {
    if (header) {
        std::int64_t length = 0;
        try {
            length = Packet::size(bytes);
        } catch (const PacketFailure&) {
            close(std::string(linkReason::unrecognizedData));
            return;
        }
        // Checked before the body is requested, so an announced length above the limit is never
        // read.
        if (length > Packet::maxIncoming) {
            close(std::string(linkReason::unrecognizedData));
            return;
        }
        if (!closed_) read(static_cast<std::size_t>(length), false);
        return;
    }
    std::optional<Packet> packet;
    try {
        packet.emplace(Packet::fromBody(bytes));
    } catch (const PacketFailure&) {
    } catch (const CodingError&) {
    }
    if (!packet) {
        close(std::string(linkReason::unrecognizedData));
        return;
    }
    // The next header is requested only after the handler returns, which keeps packets in order
    // and lets the handler end the link.
    receive(std::move(*packet));
    if (!closed_) read(4, true);
}

void Link::sendPacket(const Packet& packet) {
    if (!connected_ || closed_) return;
    // With 127 sends outstanding another is accepted and makes 128; the one after that ends the
    // link.
    if (pending_ >= maxPending) {
        close(std::string(linkReason::overloaded));
        return;
    }
    Bytes bytes;
    try {
        bytes = packet.bytes();
    } catch (const PacketFailure&) {
        close(std::string(linkReason::overloaded));
        return;
    } catch (const CodingError&) {
        close(std::string(linkReason::overloaded));
        return;
    }
    const std::size_t size = bytes.size();
    // The limit is 16,777,216 bytes: with 16,000,000 outstanding, a packet of 777,216 still fits
    // and one byte more ends the link.
    if (pendingBytes_ + size > maxPendingBytes) {
        close(std::string(linkReason::overloaded));
        return;
    }
    ++pending_;
    pendingBytes_ += size;
    std::weak_ptr<Link> weak = weak_from_this();
    socket_->send(std::move(bytes), [weak, size](const std::optional<NetworkError>& error) {
        auto self = weak.lock();
        if (!self) return;
        // Given back on failure and after closing too, so the counters match the sends still
        // outstanding.
        --self->pending_;
        self->pendingBytes_ -= size;
        if (error && !self->closed_) self->close(error->description);
    });
}

void Link::finish(const std::string& reason) {
    std::optional<Bytes> goodbye;
    // The goodbye is encoded before any state changes, so a failure here can still fall back to
    // close().
    if (connected_ && !closed_) {
        try {
            goodbye = Packet(Message(msg::goodbye{reason})).bytes();
        } catch (const PacketFailure&) {
        } catch (const CodingError&) {
        }
    }
    if (!goodbye) {
        close(reason);
        return;
    }
    auto keep = weak_from_this().lock();  // ended() may release the owner's reference
    // Set before endOnce(), so an owner that calls close() or finish() from the callback does not
    // cancel the socket.
    closed_ = true;
    connected_ = false;
    authorisationTimer_.reset();
    tlsTimer_.reset();
    auto farewell = std::make_shared<Farewell>();
    farewell->socket = socket_;
    farewell_ = true;
    endOnce(reason);
    // Sent straight to the socket, because sendPacket() refuses once closed_ is set.
    socket_->send(std::move(*goodbye), [](const std::optional<NetworkError>&) {});
    socket_->finish();
    // The timer's action owns the farewell; it lives at most this one second.
    farewell->timer = loop_.after(finishCancelDelay, [farewell] { farewell->socket->cancel(); });
}

void Link::close(const std::string& reason) {
    if (closed_) return;
    auto keep = weak_from_this().lock();  // ended() may release the owner's reference
    closed_ = true;
    connected_ = false;
    authorisationTimer_.reset();
    tlsTimer_.reset();
    socket_->cancel();
    endOnce(reason);
}

void Link::readArrived() {
    if (!closed_) socket_->readArrived();
}

void Link::endOnce(const std::string& reason) {
    // Swapped out before the call, so a nested or later call finds an empty action, and the
    // running callback stays alive even if the owner replaces ended.
    auto callback = std::exchange(ended, [](const std::string&) {});
    callback(reason);
}

}  // namespace tidewell
