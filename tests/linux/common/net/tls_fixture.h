#pragma once
// A real TLS listener on loopback with Link on every accepted connection, and the device client
// on a thread of its own. The main thread runs the Qt event loop while a test waits.
#include <gtest/gtest.h>

#include <QObject>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "core/identity/host_identity.h"
#include "core/link/link.h"
#include "linux/common/loop/qt_loop.h"
#include "linux/common/net/qt_network.h"
#include "support/qt_events.h"

namespace tidewell::testing {

class TlsLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        peer.name = "Phone";
        peer.host = "127.0.0.1";
        listener = network.listen({0, true, identity.identity});
        listener->setStateHandler([this](const Listener::Event& event) {
            if (event.state == Listener::State::ready) port = *event.port;
        });
        listener->setNewConnectionHandler([this](std::shared_ptr<Connection> connection) {
            auto link = std::make_shared<Link>(std::move(connection), peer, loop);
            Link* raw = link.get();
            link->ready = [this] { ++authorised; };
            link->receive = [this](Packet packet) { received.push_back(std::move(packet)); };
            link->ended = [this, raw](const std::string& reason) {
                reasons.push_back(reason);
                if (dropOnEnd) std::erase_if(links, [raw](auto& l) { return l.get() == raw; });
            };
            links.push_back(link);
            link->start();
        });
        listener->start();
        ASSERT_TRUE(spinUntil([this] { return port != 0; }));
    }

    void TearDown() override {
        links.clear();
        listener.reset();
        QCoreApplication::processEvents();
    }

    device::Target target() const { return {"127.0.0.1", port, identity.pin, peer.key}; }

    // Runs `work` on a device thread while the host's event loop turns; returns its result.
    template <class F>
    auto onDevice(F work) {
        auto future = std::async(std::launch::async, std::move(work));
        spinUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20'000);
        return future.get();
    }

    QObject context;
    common::QtLoop loop{&context};
    common::QtNetwork network;
    HostIdentity identity{SigningKey::generate()};
    Endpoint peer;
    std::shared_ptr<Listener> listener;
    std::uint16_t port = 0;
    std::vector<std::shared_ptr<Link>> links;
    int authorised = 0;
    bool dropOnEnd = false;
    std::vector<Packet> received;
    std::vector<std::string> reasons;
};

}  // namespace tidewell::testing
