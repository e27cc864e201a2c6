#pragma once
// One controller on fakes and virtual time, with helpers to connect devices.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "fakes/fake_clipboard.h"
#include "fakes/fake_loop.h"
#include "fakes/fake_network.h"
#include "fakes/fake_sleep_inhibitor.h"
#include "fakes/fake_url_opener.h"
#include "core/sharing/fakes.h"
#include "core/sharing/sharing.h"

namespace tidewell::testing {

struct Harness {
    FakeLoop loop;
    FakeNetwork network;
    FakeDesktop desktop;
    DesktopState* desktopInUse = &desktop;  // benchmarks put a real one here
    FakeClipboard clipboard;
    FakeSleepInhibitor inhibitor;
    FakeUrlOpener urls;
    FakeLauncher applications;
    std::shared_ptr<FakeInput> input = std::make_shared<FakeInput>();
    std::shared_ptr<FakeSound> player = std::make_shared<FakeSound>();
    std::shared_ptr<FakeIntercom> intercom = std::make_shared<FakeIntercom>();
    std::vector<std::shared_ptr<FakePeerLink>> links;
    std::vector<std::shared_ptr<FakeCapture>> captures;
    std::vector<std::shared_ptr<bool>> filesGone;  // one per file made, set when it is let go

    std::vector<Endpoint> stored;  // what read() returns and write() replaces
    bool readFails = false;
    bool writeFails = false;
    int writes = 0;
    bool identityFails = false;
    int identityLoads = 0;
    HostKeys keys{std::make_shared<TlsIdentity>(), Bytes(32, 0x11)};
    bool fileFails = false;
    int attention = 0;  // times the user's attention was asked for

    std::shared_ptr<Sharing> sharing;

    SharingParts parts() {
        return SharingParts{
            loop, network,
            [this](std::shared_ptr<Connection> connection, const Endpoint& accepting) {
                auto link = std::make_shared<FakePeerLink>(std::move(connection), accepting);
                links.push_back(link);
                return link;
            },
            [this] { return identity(); },
            [this] { return identity(); },
            *desktopInUse, clipboard, inhibitor, urls, applications,
            [this] {
                auto capture = std::make_shared<FakeCapture>();
                captures.push_back(capture);
                return capture;
            },
            [this](const std::string&, std::int64_t size, const Uuid& id) {
                if (fileFails || size < 1) throw std::runtime_error("cannot receive");
                auto file = std::make_shared<FakeFile>(id, size);
                filesGone.push_back(file->gone);
                return file;
            },
            input, player, intercom, "mac.local", "Studio",
            "deskpad.desktop", "https://github.com/Stengo/DeskPad", [this] { ++attention; }};
    }

    HostKeys identity() {
        ++identityLoads;
        if (identityFails) throw std::runtime_error("locked");
        return keys;
    }

    Sharing& make(bool localTest = false) {
        sharing = Sharing::create(
            parts(),
            [this] {
                if (readFails) throw std::runtime_error("locked");
                return stored;
            },
            [this](const std::vector<Endpoint>& list) {
                ++writes;
                if (writeFails) throw std::runtime_error("locked");
                stored = list;
            },
            localTest);
        return *sharing;
    }

    // A paired device on its own port, with this host's pin.
    Endpoint device(const std::string& name, std::uint16_t port) const {
        Endpoint endpoint;
        endpoint.name = name;
        endpoint.host = "mac.local";
        endpoint.port = port;
        endpoint.pin = keys.pin;
        return endpoint;
    }

    // A device paired before launch: in the store that read() returns.
    Endpoint paired(const std::string& name, std::uint16_t port) {
        stored.push_back(device(name, port));
        return stored.back();
    }

    // Sharing on, with every listener ready.
    Sharing& started() {
        if (!sharing) make();
        sharing->start();
        for (auto& listener : network.listeners) listener->becomeReady();
        loop.drain();
        return *sharing;
    }

    // A device connects on the listener of this port; the link it got, or null when refused.
    std::shared_ptr<FakePeerLink> connect(std::uint16_t port) {
        auto listener = network.listenerOn(port);
        if (!listener) return nullptr;
        const std::size_t before = links.size();
        listener->connect();
        return links.size() > before ? links.back() : nullptr;
    }

    // A session of this paired device.
    std::shared_ptr<FakePeerLink> session(const Endpoint& peer) {
        auto link = connect(peer.port);
        if (link) link->deliver(msg::hello{2});
        loop.drain();
        return link;
    }

    // The open invitation's listener (system-chosen port).
    std::shared_ptr<FakeListener> invitationListener() const { return network.listenerOn(0); }

    FakeCapture* capture() const { return captures.empty() ? nullptr : captures.back().get(); }
};

}  // namespace tidewell::testing
