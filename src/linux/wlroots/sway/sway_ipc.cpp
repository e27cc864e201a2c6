/*
 * Speaks sway's wire format over blocking Unix sockets. A request opens a connection, sends header
 * and payload whole, reads a header, then exactly the body bytes it announces, parses them as JSON
 * and closes. A subscription opens the same way but keeps its descriptor for later events. The
 * static encode, bodySize, parse and outcome need no connection, so SwayRequest applies them to a
 * socket of its own.
 */
#include "linux/wlroots/sway/sway_ipc.h"

#include <QJsonArray>
#include <QJsonObject>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tidewell::wlroots {
namespace {

// Single characters, so no terminating zero is counted: 6 bytes here, then 4 for the length and 4
// for the type, make the 14 of headerSize.
constexpr char magic[] = {'i', '3', '-', 'i', 'p', 'c'};
static_assert(SwayIpc::headerSize == sizeof magic + 8);
// Trees of big sessions run to a few hundred kilobytes; far more is no sway reply.
constexpr std::uint32_t replyCap = 16 * 1024 * 1024;

bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the process.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool receiveAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the peer closed before `size` bytes came; a receive timeout arrives as -1.
        // Either way the partial data is given up.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> ipcSocketIn(const std::filesystem::path& folder) {
    std::error_code error;
    // The error_code forms don't throw, so a missing or unreadable folder simply yields none. With
    // several matches, the first in directory order wins.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("sway-ipc.") && name.ends_with(".sock")) return it->path().string();
    }
    return std::nullopt;
}

// A connection to `path` whose sends and receives give up after the deadline; -1 when none.
int connectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, which the copy below includes.
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Split into seconds and microseconds: 1000 ms gives 1 and 0, 1500 ms would give 1 and 500000.
    const timeval deadline{SwayIpc::timeoutMs / 1000, (SwayIpc::timeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &deadline, sizeof deadline);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &deadline, sizeof deadline);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sendMessage(int fd, std::uint32_t type, const std::string& payload) {
    const std::string bytes = SwayIpc::encode(type, payload);
    return sendAll(fd, bytes.data(), bytes.size());
}

// The body of the next message (a reply or an event); none when the connection failed.
std::optional<std::string> receiveMessage(int fd) {
    char header[SwayIpc::headerSize];
    if (!receiveAll(fd, header, sizeof header)) return std::nullopt;
    const auto size = SwayIpc::bodySize(header);
    if (!size) return std::nullopt;
    // Allocated only after bodySize has applied the cap. An empty body needs no read, as
    // receiveAll returns true for size 0.
    std::string body(*size, '\0');
    if (!receiveAll(fd, body.data(), body.size())) return std::nullopt;
    return body;
}

std::optional<QJsonDocument> receiveReply(int fd) {
    const auto body = receiveMessage(fd);
    return body ? SwayIpc::parse(body->data(), body->size()) : std::nullopt;
}

}  // namespace

std::optional<std::string> SwayIpc::find(const std::string& waylandDisplay) {
    // Taken as it stands, without looking whether a socket is there; an empty value counts as
    // unset.
    if (const char* sock = std::getenv("SWAYSOCK"); sock && *sock) return std::string(sock);
    std::string display = waylandDisplay;
    if (display.empty())
        if (const char* named = std::getenv("WAYLAND_DISPLAY")) display = named;
    // For /run/user/1000/wayland-1 this searches /run/user/1000 and stops there, even without a
    // match; a bare wayland-1 goes on to XDG_RUNTIME_DIR.
    if (display.starts_with("/")) return ipcSocketIn(std::filesystem::path(display).parent_path());
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return ipcSocketIn(runtime);
    return std::nullopt;
}

std::optional<QJsonDocument> SwayIpc::request(std::uint32_t type, const std::string& payload) const {
    const int fd = connectTo(path_);
    if (fd < 0) return std::nullopt;
    std::optional<QJsonDocument> reply;
    if (sendMessage(fd, type, payload)) reply = receiveReply(fd);
    close(fd);
    return reply;
}

std::unique_ptr<SwaySubscription> SwaySubscription::open(const SwayIpc& ipc, const std::string& events) {
    const int fd = connectTo(ipc.path());
    if (fd < 0) return nullptr;
    std::optional<QJsonDocument> reply;
    if (sendMessage(fd, SwayIpc::subscribe, events)) reply = receiveReply(fd);
    // A reply that isn't an object, or lacks `success`, reads as false here and counts as a
    // refusal.
    if (!reply || !reply->object().value("success").toBool()) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<SwaySubscription>(new SwaySubscription(fd));
}

SwaySubscription::~SwaySubscription() { close(fd_); }

// The descriptor still has connectTo's receive timeout, so calling this with no event pending ends
// in false, just like a hang-up. Poll for readability first.
bool SwaySubscription::skipEvent() { return receiveMessage(fd_).has_value(); }

std::optional<std::string> SwayIpc::command(const std::string& command) const {
    return outcome(request(runCommand, command));
}

std::string SwayIpc::encode(std::uint32_t type, const std::string& payload) {
    std::string bytes(headerSize, '\0');
    std::memcpy(bytes.data(), magic, sizeof magic);
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::memcpy(bytes.data() + sizeof magic, &length, 4);  // native byte order, as the protocol says
    std::memcpy(bytes.data() + sizeof magic + 4, &type, 4);
    return bytes + payload;
}

std::optional<std::uint32_t> SwayIpc::bodySize(const char* header) {
    if (std::memcmp(header, magic, sizeof magic) != 0) return std::nullopt;
    std::uint32_t size = 0;
    // Copied rather than cast, since the length sits at offset 6, which isn't aligned for a 32-bit
    // read.
    std::memcpy(&size, header + sizeof magic, 4);
    if (size > replyCap) return std::nullopt;
    return size;
}

std::optional<QJsonDocument> SwayIpc::parse(const char* body, std::size_t size) {
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(QByteArray(body, static_cast<qsizetype>(size)), &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    return document;
}

// An empty result means success. The reply is an array of results, and the first failed one
// decides the message; an empty array counts as success.
std::optional<std::string> SwayIpc::outcome(const std::optional<QJsonDocument>& reply) {
    if (!reply || !reply->isArray()) return "The compositor did not answer.";
    for (const auto& result : reply->array()) {
        const QJsonObject outcome = result.toObject();
        if (!outcome.value("success").toBool()) {
            const QString error = outcome.value("error").toString();
            return error.isEmpty() ? "The compositor refused." : error.toStdString();
        }
    }
    return std::nullopt;
}

}  // namespace tidewell::wlroots
