// What a link sends counts as done only once it has left the process: a device that
// acknowledges frames but never reads ends as overloaded while the host's memory stays put, and
// the goodbye of a host-side end reaches a device that keeps streaming.
#include "tls_fixture.h"

#include <QTimer>

#include <atomic>
#include <fstream>
#include <thread>

namespace tidewell::testing {
namespace {

using device::DeviceError;
using device::DeviceLink;

// AddressSanitizer keeps freed memory in quarantine, so there the resident size counts what
// was sent and freed as well.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool residentIsLive = false;
#else
constexpr bool residentIsLive = true;
#endif

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

TEST_F(TlsLinkTest, ADeviceThatAcknowledgesButNeverReadsEndsOverloadedWithBoundedMemory) {
    std::atomic<bool> stop{false};
    // The device answers as if it saw every frame and keeps pinging, but reads nothing.
    auto device = std::async(std::launch::async, [&] {
        auto link = DeviceLink::open(target());
        try {
            for (std::uint64_t i = 0; !stop; ++i) {
                link->send(Packet(Message(msg::frameSeen{})));
                if (i % 100 == 0) link->send(Packet(Message(msg::ping{i})));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        } catch (const DeviceError&) {
        }
    });
    ASSERT_TRUE(spinUntil([this] { return authorised == 1; }));
    const long before = residentKiB();
    ASSERT_GT(before, 0);

    // A capture paced by those acknowledgements: a frame whenever the loop turns.
    const Bytes picture(100'000, 0xFF);
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (!links.empty() && !links.front()->closed()) links.front()->sendPacket(Packet(Frame{picture}));
    });
    pace.start(1);
    long peak = before;
    const bool ended = spinUntil([&] {
        peak = std::max(peak, residentKiB());
        return !reasons.empty();
    }, 15'000);
    pace.stop();
    stop = true;
    links.clear();
    device.get();

    ASSERT_TRUE(ended) << "the link never ended; memory grew by " << (peak - before) / 1024 << " MiB";
    EXPECT_EQ(reasons, std::vector<std::string>{std::string(linkReason::overloaded)});
    if (residentIsLive) {
        EXPECT_LT(peak - before, 64 * 1024) << "grew by " << (peak - before) / 1024 << " MiB";
    }
}

TEST_F(TlsLinkTest, TheGoodbyeReachesADeviceThatKeepsStreamingAndAcknowledging) {
    dropOnEnd = true;
    constexpr int trials = 20;
    int told = 0;
    std::vector<std::string> missed;
    for (int trial = 0; trial < trials; ++trial) {
        received.clear();
        authorised = 0;
        // The device acknowledges and pings without pause and reads what comes, until the end.
        auto device = std::async(std::launch::async, [this] {
            auto link = DeviceLink::open(target());
            std::vector<Packet> got;
            try {
                for (std::uint64_t i = 0;; ++i) {
                    link->send(Packet(Message(msg::frameSeen{})));
                    link->send(Packet(Message(msg::audio{Bytes(4'800, 0)})));
                    link->send(Packet(Message(msg::ping{i})));
                    while (link->readable(std::chrono::milliseconds(0))) {
                        if (auto packet = link->receive(std::chrono::seconds(5))) got.push_back(*packet);
                    }
                }
            } catch (const DeviceError&) {
            }
            // What was on its way when a send failed.
            try {
                while (auto packet = link->receive(std::chrono::milliseconds(200))) got.push_back(*packet);
            } catch (const DeviceError&) {
            }
            return got;
        });
        ASSERT_TRUE(spinUntil([this] { return authorised == 1 && received.size() > 20; }));
        // The host ends while its frames are still on their way: the goodbye queues behind them.
        for (int i = 0; i < 30; ++i) links.at(0)->sendPacket(Packet(Frame{Bytes(100'000, 0xFF)}));
        links.at(0)->finish("The Mac ended this session.");
        ASSERT_TRUE(spinUntil([&] { return device.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                              10'000));
        const auto got = device.get();
        const bool goodbye = !got.empty() && got.back() == Packet(Message(msg::goodbye{"The Mac ended this session."}));
        if (goodbye) {
            ++told;
        } else {
            missed.push_back("trial " + std::to_string(trial) + ": " + std::to_string(got.size()) + " packets");
        }
    }
    EXPECT_EQ(told, trials) << ::testing::PrintToString(missed);
}

}  // namespace
}  // namespace tidewell::testing
