// A listener that runs out of descriptors while a device connects keeps listening: it accepts
// again once descriptors are free, and reports itself failed only when the shortage lasts.
#include "tls_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tidewell::testing {
namespace {

// Lowers this process's descriptor limit and takes every descriptor left under it; gives
// everything back when let go.
class DescriptorShortage {
public:
    DescriptorShortage() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(highestOpen() + 32);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) break;
            held_.push_back(fd);
        }
    }
    ~DescriptorShortage() { release(); }
    void release() {
        for (int fd : held_) ::close(fd);
        held_.clear();
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    bool exhausted() const {
        const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (probe >= 0) ::close(probe);
        return probe < 0 && errno == EMFILE;
    }

private:
    static int highestOpen() {
        int highest = 0;
        for (int fd = 0; fd < 65'536; ++fd) {
            if (::fcntl(fd, F_GETFD) != -1) highest = fd;
        }
        return highest;
    }
    rlimit saved_{};
    std::vector<int> held_;
};

// A plain TCP connection opened before the shortage, completed by the kernel's backlog.
int connectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST_F(TlsLinkTest, TheListenerAcceptsAgainAfterRunningOutOfDescriptors) {
    // The burst: a device connects while no descriptor is left to accept it with.
    int waiting = -1;
    {
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(client, 0);
        DescriptorShortage shortage;
        ASSERT_TRUE(shortage.exhausted());
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        waiting = client;
        spinFor(1'000);  // accept fails, again and again
        EXPECT_TRUE(links.empty());
    }
    ASSERT_TRUE(spinUntil([this] { return links.size() == 1; }, 5'000))
        << "the connection that waited through the shortage was never accepted";
    ::close(waiting);

    // And a device after it is authorised as ever.
    auto device = onDevice([this] { return device::DeviceLink::open(target()); });
    EXPECT_TRUE(spinUntil([this] { return authorised == 1; }));
}

TEST_F(TlsLinkTest, AShortageThatLastsFailsTheListener) {
    std::optional<Listener::Event> failure;
    std::uint16_t otherPort = 0;
    auto other = network.listen({0, true, identity.identity});
    other->setStateHandler([&](const Listener::Event& event) {
        if (event.state == Listener::State::ready) otherPort = *event.port;
        if (event.state == Listener::State::failed) failure = event;
    });
    other->setNewConnectionHandler([](std::shared_ptr<Connection> connection) { connection->cancel(); });
    other->start();
    ASSERT_TRUE(spinUntil([&] { return otherPort != 0; }));

    const int client = connectTo(otherPort);
    ASSERT_GE(client, 0);
    {
        DescriptorShortage shortage;
        spinUntil([&] { return failure.has_value(); }, common::QtNetwork::acceptGiveUpMs + 3'000);
    }
    ::close(client);
    ASSERT_TRUE(failure) << "a listener that cannot accept for good must say so";
    EXPECT_FALSE(failure->error.empty());
}

}  // namespace
}  // namespace tidewell::testing
