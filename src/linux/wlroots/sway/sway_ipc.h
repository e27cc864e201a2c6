#pragma once
// sway's IPC (the i3 protocol over a Unix socket): one short-lived connection per request,
// with a deadline, so a compositor that stops answering costs at most that once.
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tidewell::wlroots {

class SwayIpc {
public:
    // Message types used here.
    static constexpr std::uint32_t runCommand = 0;
    static constexpr std::uint32_t subscribe = 2;
    static constexpr std::uint32_t getTree = 4;
    static constexpr int timeoutMs = 1000;

    // The IPC socket: $SWAYSOCK, else a sway-ipc socket in the folder of the Wayland socket
    // (XDG_RUNTIME_DIR, or the folder of a WAYLAND_DISPLAY given as a full path).
    static std::optional<std::string> find(const std::string& waylandDisplay = {});

    explicit SwayIpc(std::string socketPath) : path_(std::move(socketPath)) {}
    const std::string& path() const { return path_; }

    // One request and its reply, parsed; none when sway does not answer in time.
    std::optional<QJsonDocument> request(std::uint32_t type, const std::string& payload = {}) const;
    // Runs a command; none when it succeeded, else why not (sway's own words where it gave any).
    std::optional<std::string> command(const std::string& command) const;

    // The wire format, for requests sent either way: the request's bytes; the size of the body
    // a reply header announces (none when it is no sway reply, or too big to be one); the body
    // parsed; and what a command's reply says, as command() tells it.
    static constexpr std::size_t headerSize = 14;
    static std::string encode(std::uint32_t type, const std::string& payload);
    static std::optional<std::uint32_t> bodySize(const char* header);
    static std::optional<QJsonDocument> parse(const char* body, std::size_t size);
    static std::optional<std::string> outcome(const std::optional<QJsonDocument>& reply);

private:
    std::string path_;
};

// A connection sway sends events on, once subscribed; read from one thread.
class SwaySubscription {
public:
    // Subscribed to `events` (a JSON list of event names); none when sway refused or did not answer.
    static std::unique_ptr<SwaySubscription> open(const SwayIpc& ipc, const std::string& events);
    ~SwaySubscription();
    SwaySubscription(const SwaySubscription&) = delete;
    SwaySubscription& operator=(const SwaySubscription&) = delete;

    // For poll(): readable when an event has come.
    int fd() const { return fd_; }
    // Reads the event that has come (its body is not needed here); false when sway hung up.
    bool skipEvent();

private:
    explicit SwaySubscription(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace tidewell::wlroots
