// The terminal host's network under strain, with tidewell-device: a host stopped for half a
// minute while the device kept pinging keeps the session, and idle connections from one
// address never keep the paired device out.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/session.h"
#include "files/temp_folder.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;

// The listening port of the device in a saved pairing record.
std::uint16_t portOf(const fs::path& record) {
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    const auto at = json.find("\"port\":");
    if (at == std::string::npos) return 0;
    return static_cast<std::uint16_t>(std::stoi(json.substr(at + 7)));
}

TEST(NetEndToEnd, AHostStoppedWhileTheDeviceKeptPingingKeepsTheSession) {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    PrivateX x;
    ASSERT_FALSE(x.display().empty()) << "the private X server did not start";
    testing::TempFolder home;
    // Not the loopback test mode: the one-second poll and its ping deadline run.
    Host host({"--route", "127.0.0.1", "--secrets", (home.path() / "secrets").string()}, home.path(),
              {{"DISPLAY", x.display()}});
    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();
    const fs::path record = home.path() / "pad.json";
    ASSERT_EQ(pair(host, *code, "Pad", "424242", record), 0) << host.process().transcript();
    auto session = device({"connect", record.string(), "--ping", "2"});
    ASSERT_TRUE(host.process().waitFor(lineIs("Session started with “Pad”.")))
        << host.process().transcript();

    host.process().signal(SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(30));
    host.process().signal(SIGCONT);
    // Well past the next polls: the pings that waited are read, and new ones keep coming.
    EXPECT_FALSE(host.process().waitFor(lineIs("Session ended."), std::chrono::seconds(6)))
        << host.process().transcript();
    EXPECT_FALSE(session->wait(std::chrono::seconds(0))) << session->transcript();

    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
}

// Idle TCP connections from one source address to one port, reopened as soon as the host drops
// them, never saying a word.
class IdleFlood {
public:
    IdleFlood(std::string from, std::uint16_t port, int count)
        : from_(std::move(from)), port_(port), sockets_(static_cast<std::size_t>(count), -1) {
        worker_ = std::thread([this] { run(); });
    }
    ~IdleFlood() {
        stop_ = true;
        worker_.join();
        for (int fd : sockets_) if (fd >= 0) ::close(fd);
    }
    int opened() const { return opened_; }

private:
    int open() {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, from_.c_str(), &source.sin_addr);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port_);
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
            ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
            ::close(fd);
            return -1;
        }
        ++opened_;
        return fd;
    }
    void run() {
        while (!stop_) {
            for (int& fd : sockets_) {
                if (fd >= 0) {
                    pollfd p{fd, POLLIN, 0};
                    char byte;
                    if (::poll(&p, 1, 0) > 0 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0) {
                        ::close(fd);
                        fd = -1;
                    }
                }
                if (fd < 0) fd = open();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::string from_;
    std::uint16_t port_;
    std::vector<int> sockets_;
    std::atomic<bool> stop_{false};
    std::atomic<int> opened_{0};
    std::thread worker_;
};

TEST(NetEndToEnd, IdleConnectionsFromOneAddressDoNotKeepThePairedDeviceOut) {
    testing::TempFolder home;
    Host host({"--local-test"}, home.path());
    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();
    const fs::path record = home.path() / "pad.json";
    ASSERT_EQ(pair(host, *code, "Pad", "515151", record), 0) << host.process().transcript();
    const std::uint16_t port = portOf(record);
    ASSERT_NE(port, 0) << "no port in the saved record";

    IdleFlood flood("127.0.0.2", port, 8);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_GE(flood.opened(), 8);
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        auto session = device({"connect", record.string()});
        EXPECT_TRUE(session->waitFor(startsWith(R"({"snapshot":)"), std::chrono::seconds(10)))
            << session->transcript();
        session->signal(SIGTERM);
        session->wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_GT(flood.opened(), 8) << "the host dropped the idle connections it refused to keep";
    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
}

}  // namespace
}  // namespace tidewell::e2e
