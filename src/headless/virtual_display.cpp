#include "headless/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "protocol/bytes.h"

namespace tidewell {
namespace {

std::string hexOf(const Bytes& bytes) {
    std::string out;
    char pair[3];
    for (auto b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        out += pair;
    }
    return out;
}

bool displayTaken(int number) {
    const std::string n = std::to_string(number);
    return ::access(("/tmp/.X" + n + "-lock").c_str(), F_OK) == 0 ||
           ::access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) == 0;
}

// Reads the display number the server writes to its -displayfd once it accepts connections.
bool readyWithin(int fd, int milliseconds) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, milliseconds) <= 0) return false;
    char buffer[16];
    return ::read(fd, buffer, sizeof buffer) > 0;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tidewell-display-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("Couldn’t make a private folder for the virtual display.");
    folder_ = pattern;
    const std::string cookieFile = (folder_ / "Xauthority").string();
    const std::string cookie = hexOf(randomBytes(16));

    for (int number = 90; number < 190 && display_.empty(); ++number) {
        if (displayTaken(number)) continue;
        const std::string name = ":" + std::to_string(number);
        if (!runToCompletion("xauth", {"-q", "-f", cookieFile, "add", name, ".", cookie}, 10)) {
            throw std::runtime_error("Couldn’t write the virtual display’s access cookie (is xauth installed?).");
        }
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
        try {
            server_ = ChildProcess("Xvfb", {name, "-auth", cookieFile, "-displayfd", std::to_string(pipe[1]),
                                            "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset",
                                            "+extension", "RANDR"},
                                   pipe[1]);
        } catch (...) {
            ::close(pipe[0]);
            ::close(pipe[1]);
            throw;
        }
        ::close(pipe[1]);
        const bool ready = readyWithin(pipe[0], 10'000);
        ::close(pipe[0]);
        if (ready && server_.running()) {
            display_ = name;
        } else {
            server_ = ChildProcess();  // another process took the number meanwhile: try the next
        }
    }
    if (display_.empty()) {
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("Couldn’t start a virtual display (is Xvfb installed?).");
    }
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::setenv("XAUTHORITY", cookieFile.c_str(), 1);
    try {
        manager_ = ChildProcess("openbox", {});
        windowManager_ = true;
    } catch (const std::exception&) {
        windowManager_ = false;  // the desktop works without one, windows just do not move
    }
}

VirtualDisplay::~VirtualDisplay() {
    manager_ = ChildProcess();
    server_ = ChildProcess();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace tidewell
