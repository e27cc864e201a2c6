// A device that floods a connection nobody reads is held back by TCP: the host buffers a bounded
// amount and the rest stays with the sender.
#include "tls_fixture.h"

namespace tidewell::testing {
namespace {

TEST_F(TlsLinkTest, AFloodingDeviceCannotMakeTheHostBufferWithoutBound) {
    // A second listener whose connections are started but never read from.
    std::vector<std::shared_ptr<Connection>> idle;
    std::uint16_t idlePort = 0;
    auto unread = network.listen({0, true, identity.identity});
    unread->setStateHandler([&](const Listener::Event& event) {
        if (event.state == Listener::State::ready) idlePort = *event.port;
    });
    unread->setNewConnectionHandler([&](std::shared_ptr<Connection> connection) {
        connection->start();
        idle.push_back(std::move(connection));
    });
    unread->start();
    ASSERT_TRUE(spinUntil([&] { return idlePort != 0; }));

    constexpr std::size_t chunk = 1 << 20;
    constexpr int chunks = 64;
    const int accepted = onDevice([&] {
        device::Target to = target();
        to.port = idlePort;
        // Writes give up after a second without progress.
        auto link = device::DeviceLink::connectTls(to, std::chrono::seconds(1));
        const Bytes megabyte(chunk, 0x42);
        int written = 0;
        try {
            for (; written < chunks; ++written) link->sendRaw(megabyte);
        } catch (const device::DeviceError&) {
        }
        return written;
    });
    ASSERT_EQ(idle.size(), 1u);
    // Kernel socket buffers on both ends plus the host's bounded read buffer hold a few
    // megabytes at most; 64 would mean the host kept reading into memory.
    EXPECT_LT(accepted, chunks / 2) << accepted << " MiB were taken in without being read";
}

}  // namespace
}  // namespace tidewell::testing
