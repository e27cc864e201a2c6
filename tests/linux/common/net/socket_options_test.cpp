// The TCP options of the listening and the accepted sockets, read back from the kernel.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdlib>

#include "tls_fixture.h"

namespace tidewell::testing {
namespace {

// A failed query leaves the value at -1, which matches none of the values expected below.
int option(int fd, int level, int name) {
    int value = -1;
    socklen_t size = sizeof value;
    ::getsockopt(fd, level, name, &value, &size);
    return value;
}

struct HostSockets {
    int listening = -1;
    int accepted = -1;
    sockaddr_in listeningAddress{};
};

// The process's own TCP sockets whose local port is the listener's.
HostSockets find(std::uint16_t port) {
    HostSockets found;
    DIR* fds = ::opendir("/proc/self/fd");
    while (dirent* entry = ::readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_in local{};
        socklen_t size = sizeof local;
        // An accepted socket keeps the listener's port as its local port, so both host sockets
        // pass this filter. The device's end of the connection has that port as its remote one and
        // is left out, although it lives in the same process.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET ||
            ntohs(local.sin_port) != port) {
            continue;
        }
        // The kernel reports 1 here for a socket that is listening, which tells the two apart.
        if (option(fd, SOL_SOCKET, SO_ACCEPTCONN) == 1) {
            found.listening = fd;
            found.listeningAddress = local;
        } else {
            found.accepted = fd;
        }
    }
    ::closedir(fds);
    return found;
}

TEST_F(TlsLinkTest, SocketsCarryReuseNoDelayAndKeepaliveAndListenOnLoopbackOnly) {
    // The returned link is held until the test ends, so the connection stays open while its
    // sockets are examined.
    auto device = onDevice([this] { return device::DeviceLink::open(target()); });
    ASSERT_TRUE(spinUntil([this] { return authorised == 1; }));
    const HostSockets sockets = find(port);
    ASSERT_GE(sockets.listening, 0);
    ASSERT_GE(sockets.accepted, 0);

    EXPECT_EQ(option(sockets.listening, SOL_SOCKET, SO_REUSEADDR), 1);
    EXPECT_EQ(sockets.listeningAddress.sin_addr.s_addr, htonl(INADDR_LOOPBACK));

    EXPECT_EQ(option(sockets.accepted, IPPROTO_TCP, TCP_NODELAY), 1);
    EXPECT_EQ(option(sockets.accepted, SOL_SOCKET, SO_KEEPALIVE), 1);
    // Probing starts after ten idle seconds, and three unanswered probes end the connection.
    EXPECT_EQ(option(sockets.accepted, IPPROTO_TCP, TCP_KEEPIDLE), 10);
    EXPECT_EQ(option(sockets.accepted, IPPROTO_TCP, TCP_KEEPCNT), 3);
}

}  // namespace
}  // namespace tidewell::testing
