#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "device/commands.h"
#include "device/exit_codes.h"
#include "device/records_io.h"
#include "core/protocol/message.h"

namespace tidewell::device {

namespace {

using Clock = std::chrono::steady_clock;

std::string_view frameKind(const Bytes& bytes) {
    if (!bytes.empty() && bytes[0] == 0x48) return "h264";
    if (!bytes.empty() && bytes[0] == 0xFF) return "jpeg";
    return "other";
}

// Frame rate and ping round trip, reported once a second on standard error.
struct Stats {
    Clock::time_point windowStart = Clock::now();
    int frames = 0;
    double lastRoundTripMs = -1;
    void report() {
        const double seconds = std::chrono::duration<double>(Clock::now() - windowStart).count();
        if (seconds < 1.0) return;
        std::fprintf(stderr, "tidewell-device: %.1f frames/s, ping round trip %.1f ms\n", frames / seconds,
                     lastRoundTripMs);
        frames = 0;
        windowStart = Clock::now();
    }
};

class Session {
public:
    Session(const ConnectOptions& options, DeviceLink& link) : options_(options), link_(link) {}

    int run() {
        link_.send(Packet(Message(msg::hello{2})));
        ping();
        for (;;) {
            if (link_.readable(std::chrono::milliseconds(0))) {
                if (auto code = receiveOne()) return *code;
                continue;
            }
            pollfd fds[2] = {{link_.descriptor(), POLLIN, 0}, {stdinOpen_ ? 0 : -1, POLLIN, 0}};
            const auto untilPing = nextPing_ - Clock::now();
            const int wait = std::max(0, static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(untilPing).count()));
            ::poll(fds, 2, std::min(wait, 1000));
            if (Clock::now() >= nextPing_) ping();
            if (options_.stats) stats_.report();
            if (fds[1].revents & (POLLIN | POLLHUP)) readStdin();
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                if (auto code = receiveOne()) return *code;
            }
        }
    }

private:
    void ping() {
        ++pingValue_;
        pingSent_ = Clock::now();
        link_.send(Packet(Message(msg::ping{pingValue_})));
        nextPing_ = pingSent_ + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(options_.pingSeconds));
    }

    // Raw reads, not std::cin: lines that arrive together must not wait in a stream buffer
    // that poll() cannot see.
    void readStdin() {
        char chunk[4096];
        const ssize_t got = ::read(0, chunk, sizeof chunk);
        if (got <= 0) {
            stdinOpen_ = false;  // keep the session; the host or a signal ends it
            return;
        }
        stdinBuffer_.append(chunk, static_cast<std::size_t>(got));
        for (std::size_t end; (end = stdinBuffer_.find('\n')) != std::string::npos;) {
            sendLine(stdinBuffer_.substr(0, end));
            stdinBuffer_.erase(0, end + 1);
        }
    }

    void sendLine(const std::string& line) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) return;
        try {
            link_.send(Packet(decode(line)));
        } catch (const CodingError& error) {
            std::cerr << "tidewell-device: not a message, not sent: " << error.what() << "\n";
        }
    }

    // Handles one packet; an exit code when the session is over.
    std::optional<int> receiveOne() {
        auto packet = link_.receive(std::chrono::milliseconds(0));
        if (!packet) return std::nullopt;
        if (const Frame* frame = packet->frame()) {
            onFrame(*frame);
            return std::nullopt;
        }
        const Message& message = *packet->message();
        std::cout << encode(message) << std::endl;
        if (const auto* pong = std::get_if<msg::pong>(&message); pong && pong->value == pingValue_) {
            stats_.lastRoundTripMs = std::chrono::duration<double, std::milli>(Clock::now() - pingSent_).count();
        }
        if (const auto* bye = std::get_if<msg::goodbye>(&message)) {
            std::cerr << "tidewell-device: the host ended the session: " << bye->reason << "\n";
            return exitClosed;
        }
        return std::nullopt;
    }

    void onFrame(const Frame& frame) {
        ++framesSeen_;
        ++stats_.frames;
        std::cout << "{\"frame\":{\"index\":" << framesSeen_ << ",\"size\":" << frame.bytes.size()
                  << ",\"kind\":\"" << frameKind(frame.bytes) << "\"}}" << std::endl;
        if (options_.framesDirectory) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%06llu.", static_cast<unsigned long long>(framesSeen_));
            std::ofstream out(*options_.framesDirectory + name + std::string(frameKind(frame.bytes)),
                              std::ios::binary);
            out.write(reinterpret_cast<const char*>(frame.bytes.data()),
                      static_cast<std::streamsize>(frame.bytes.size()));
        }
        if (!options_.noFrameSeen) link_.send(Packet(Message(msg::frameSeen{})));
    }

    const ConnectOptions& options_;
    DeviceLink& link_;
    bool stdinOpen_ = true;
    std::string stdinBuffer_;
    std::uint64_t pingValue_ = 0;
    std::uint64_t framesSeen_ = 0;
    Clock::time_point pingSent_;
    Clock::time_point nextPing_;
    Stats stats_;
};

}  // namespace

int connect(const ConnectOptions& options) {
    return reportingFailures([&] {
        auto connected = connectToRecord(options.record, options.host);
        return Session(options, *connected.link).run();
    });
}

}  // namespace tidewell::device
