#include "device/device_link.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace tidewell::device {

namespace {

constexpr std::size_t challengeSize = 32;
constexpr std::uint8_t acceptanceMarker = 0x01;

std::string sslErrorText() {
    char text[256] = {};
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "TLS failed";
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

void setTimeout(int fd, std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

int connectTcp(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_family = AF_UNSPEC;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        throw DeviceError(DeviceError::Kind::unreachable, "Cannot resolve " + host + ": " + ::gai_strerror(rc));
    }
    std::string failure = "no address";
    for (addrinfo* at = found; at; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype, at->ai_protocol);
        if (fd < 0) continue;
        setTimeout(fd, timeout);
        if (::connect(fd, at->ai_addr, at->ai_addrlen) == 0) {
            ::freeaddrinfo(found);
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return fd;
        }
        failure = std::strerror(errno);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    throw DeviceError(DeviceError::Kind::unreachable,
                      "Cannot connect to " + host + " port " + service + ": " + failure);
}

struct PinCheck {
    Bytes pin;
    bool mismatch = false;
};

// Replaces chain verification: the one acceptable certificate is the one carrying the pinned key.
int verifyPin(X509_STORE_CTX* store, void* arg) {
    auto* check = static_cast<PinCheck*>(arg);
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    unsigned char* der = nullptr;
    const int length = leaf ? i2d_X509(leaf, &der) : -1;
    if (length <= 0) {
        check->mismatch = true;
        return 0;
    }
    const Bytes pin = pinOfCertificate(Bytes(der, der + length));
    OPENSSL_free(der);
    const bool match = pin.size() == check->pin.size() && !pin.empty() &&
                       CRYPTO_memcmp(pin.data(), check->pin.data(), pin.size()) == 0;
    check->mismatch = !match;
    return match ? 1 : 0;
}

}  // namespace

Bytes pinOfCertificate(const Bytes& der) {
    const unsigned char* at = der.data();
    X509* certificate = d2i_X509(nullptr, &at, static_cast<long>(der.size()));
    if (!certificate) return {};
    Bytes digest;
    const EC_KEY* ec = EVP_PKEY_get0_EC_KEY(X509_get0_pubkey(certificate));
    if (ec && EC_KEY_get0_public_key(ec)) {
        Bytes point(65);
        if (EC_POINT_point2oct(EC_KEY_get0_group(ec), EC_KEY_get0_public_key(ec), POINT_CONVERSION_UNCOMPRESSED,
                               point.data(), point.size(), nullptr) == point.size()) {
            digest.resize(SHA256_DIGEST_LENGTH);
            SHA256(point.data(), point.size(), digest.data());
        }
    }
    X509_free(certificate);
    return digest;
}

std::unique_ptr<DeviceLink> DeviceLink::connectTls(const Target& target, std::chrono::milliseconds timeout) {
    const int fd = connectTcp(target.host, target.port, timeout);
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context) {
        ::close(fd);
        throw DeviceError(DeviceError::Kind::tlsFailed, sslErrorText());
    }
    SSL_CTX_set_min_proto_version(context, TLS1_3_VERSION);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    PinCheck check{target.pin};
    SSL_CTX_set_cert_verify_callback(context, verifyPin, &check);
    SSL* ssl = SSL_new(context);
    std::unique_ptr<DeviceLink> link(new DeviceLink(fd, context, ssl));
    if (!ssl || SSL_set_fd(ssl, fd) != 1) throw DeviceError(DeviceError::Kind::tlsFailed, sslErrorText());
    const int rc = SSL_connect(ssl);
    SSL_CTX_set_cert_verify_callback(context, nullptr, nullptr);
    if (rc != 1) {
        if (check.mismatch) {
            ERR_clear_error();
            throw DeviceError(DeviceError::Kind::pinRefused,
                              "The host's certificate does not carry the pinned key; refusing it.");
        }
        throw DeviceError(DeviceError::Kind::tlsFailed, "TLS handshake failed: " + sslErrorText());
    }
    return link;
}

std::unique_ptr<DeviceLink> DeviceLink::open(const Target& target, std::chrono::milliseconds timeout) {
    auto link = connectTls(target, timeout);
    link->authenticate(target.key);
    setTimeout(link->fd_, std::chrono::milliseconds(0));
    return link;
}

DeviceLink::~DeviceLink() {
    if (ssl_) {
        SSL_shutdown(ssl_);
        SSL_free(ssl_);
    }
    SSL_CTX_free(context_);
    ::close(fd_);
}

Bytes DeviceLink::readExact(std::size_t count) {
    Bytes out(count);
    std::size_t have = 0;
    while (have < count) {
        const int rc = SSL_read(ssl_, out.data() + have, static_cast<int>(count - have));
        if (rc <= 0) {
            ERR_clear_error();
            throw DeviceError(DeviceError::Kind::closed, "The host closed the connection.");
        }
        have += static_cast<std::size_t>(rc);
    }
    return out;
}

void DeviceLink::sendRaw(const Bytes& bytes) {
    if (bytes.empty()) return;
    if (SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size())) {
        ERR_clear_error();
        throw DeviceError(DeviceError::Kind::closed, "The host closed the connection.");
    }
}

void DeviceLink::authenticate(const Bytes& key) {
    const Bytes challenge = readExact(challengeSize);
    Bytes response(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), challenge.data(), challenge.size(),
         response.data(), &length);
    response.resize(length);
    sendRaw(response);
    Bytes marker;
    try {
        marker = readExact(1);
    } catch (const DeviceError&) {
        throw DeviceError(DeviceError::Kind::keyRefused, "The host refused the pairing key.");
    }
    if (marker[0] != acceptanceMarker) {
        throw DeviceError(DeviceError::Kind::protocol, "The host sent an unknown acceptance marker.");
    }
}

void DeviceLink::send(const Packet& packet) { sendRaw(packet.bytes()); }

bool DeviceLink::readable(std::chrono::milliseconds timeout) {
    if (SSL_pending(ssl_) > 0) return true;
    pollfd entry{fd_, POLLIN, 0};
    return ::poll(&entry, 1, static_cast<int>(timeout.count())) > 0;
}

std::optional<Packet> DeviceLink::receive(std::chrono::milliseconds timeout) {
    if (!readable(timeout)) return std::nullopt;
    const Bytes header = readExact(4);
    std::int64_t length = 0;
    try {
        length = Packet::size(header);
    } catch (const PacketFailure&) {
        throw DeviceError(DeviceError::Kind::protocol, "The host sent a bad packet header.");
    }
    const Bytes body = readExact(static_cast<std::size_t>(length));
    try {
        return Packet::fromBody(body);
    } catch (const std::exception& error) {
        throw DeviceError(DeviceError::Kind::protocol, std::string("The host sent a bad packet: ") + error.what());
    }
}

void DeviceLink::closeWrite() {
    SSL_shutdown(ssl_);
    ::shutdown(fd_, SHUT_WR);
}

}  // namespace tidewell::device
