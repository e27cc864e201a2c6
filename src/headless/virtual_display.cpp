#include "headless/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <stdexcept>
#include <system_error>

#include "core/protocol/bytes.h"

namespace tidewell {
namespace {

void putField(std::string& out, std::string_view field) {
    out += static_cast<char>((field.size() >> 8) & 0xFF);
    out += static_cast<char>(field.size() & 0xFF);
    out += field;
}

// An X authority file with one entry that fits any address and display number (family "wild",
// empty number): the server loads every cookie in its -auth file, and clients match this entry
// whatever display the server picked. Created exclusively, mode 0600.
void writeCookieFile(const std::string& path, const Bytes& cookie) {
    std::string entry;
    entry += '\xFF';
    entry += '\xFF';  // FamilyWild
    putField(entry, "");
    putField(entry, "");
    putField(entry, "MIT-MAGIC-COOKIE-1");
    putField(entry, asText(cookie));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("Couldn’t write the virtual display’s access cookie.");
    const bool written = ::write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
    ::close(fd);
    if (!written) throw std::runtime_error("Couldn’t write the virtual display’s access cookie.");
}

// The display number the server writes to its -displayfd once it accepts connections; none when
// it does not in time or says something else. `stopPending` readable first ends the wait too.
struct Readiness {
    std::optional<std::string> display;
    bool stopped = false;
};

Readiness readyDisplay(int fd, int stopPending, int milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::string number;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd ready[2] = {{fd, POLLIN, 0}, {stopPending, POLLIN, 0}};
        const int count = ::poll(ready, stopPending >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (count < 0 && errno == EINTR) continue;  // the signal's own byte shows at the next poll
        if (count <= 0) return {};
        if (stopPending >= 0 && (ready[1].revents & POLLIN)) return {std::nullopt, true};
        char c = 0;
        if (::read(fd, &c, 1) != 1) return {};
        if (c == '\n') break;
        if (c < '0' || c > '9') return {};
        number += c;
    }
    if (number.empty()) return {};
    return {":" + number, false};
}

}  // namespace

VirtualDisplay::VirtualDisplay(int stopPending) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tidewell-display-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("Couldn’t make a private folder for the virtual display.");
    folder_ = pattern;
    if (!onPath("Xvfb")) {
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("Couldn’t start a virtual display: Xvfb is not installed (Debian package xvfb).");
    }
    const std::string cookieFile = (folder_ / "Xauthority").string();
    try {
        writeCookieFile(cookieFile, randomBytes(16));
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
        // The server picks a free display number itself and tells it through the pipe.
        try {
            server_ = ChildProcess("Xvfb", {"-displayfd", std::to_string(pipe[1]), "-auth", cookieFile, "-screen",
                                            "0", "1920x1080x24", "-nolisten", "tcp", "-noreset", "+extension",
                                            "RANDR"},
                                   pipe[1]);
        } catch (...) {
            ::close(pipe[0]);
            ::close(pipe[1]);
            throw;
        }
        ::close(pipe[1]);
        const Readiness ready = readyDisplay(pipe[0], stopPending, 10'000);
        ::close(pipe[0]);
        if (ready.stopped) throw Stopped();
        if (!ready.display || !server_.running())
            throw std::runtime_error("Couldn’t start a virtual display (is Xvfb installed?).");
        display_ = *ready.display;
    } catch (...) {
        server_ = ChildProcess();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        throw;
    }
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::setenv("XAUTHORITY", cookieFile.c_str(), 1);
    // The desktop works without a window manager; windows just cannot be moved then.
    if (onPath("openbox")) {
        try {
            manager_ = ChildProcess("openbox", {});
            windowManager_ = true;
        } catch (const std::exception&) {
        }
    }
}

namespace {

// A server that had to be killed leaves its socket behind. It goes while nothing listens on it
// (once something does, the number is another server's).
void removeStaleSocket(const std::string& display) {
    if (display.size() < 2) return;
    const std::string path = "/tmp/.X11-unix/X" + display.substr(1);
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path)) return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const bool refused = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 &&
                         errno == ECONNREFUSED;
    ::close(fd);
    if (refused) ::unlink(path.c_str());
}

}  // namespace

VirtualDisplay::~VirtualDisplay() {
    manager_ = ChildProcess();
    server_ = ChildProcess();
    removeStaleSocket(display_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace tidewell
