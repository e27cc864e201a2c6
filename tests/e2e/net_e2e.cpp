// The terminal host's network under strain, with tidewell-device or a device of our own: the
// goodbye of a host-side end reaches a device that streams, a device that acknowledges but never
// reads ends overloaded while the host stays small, a host stopped for half a minute while the
// device kept pinging keeps the session, and idle connections from one address never keep the
// paired device out.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "device/device_link.h"
#include "device/records_io.h"
#include "e2e/session.h"
#include "core/files/temp_folder.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;

// The listening port of the device in a saved pairing record.
std::uint16_t portOf(const fs::path& record) {
    // This is a plain text search, not a JSON parse: the first "port": in the file counts. The key
    // with its quotes and colon is seven characters, so for "port":4711, the text from at + 7
    // begins with 4711 and stoi stops at the comma. A record without the key gives 0, which the
    // caller must treat as a failure.
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    const auto at = json.find("\"port\":");
    if (at == std::string::npos) return 0;
    return static_cast<std::uint16_t>(std::stoi(json.substr(at + 7)));
}

// AddressSanitizer keeps freed memory in quarantine: there the resident size says little.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool residentIsLive = false;
#else
// Where this is false the growth of the host is still measured and printed, but not held to a
// limit.
constexpr bool residentIsLive = true;
#endif

// Reads the VmRSS line of /proc; stol skips the blanks after the colon and stops at the unit. The
// result is -1 when the process or the line is gone, which can never raise a peak that is kept
// with std::max.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// An X bitmap of random bits, so that every captured frame is large.
void writeNoise(const fs::path& file, unsigned seed) {
    // One bit per pixel: 256 × 256 / 8 makes 8192 bytes of noise. The seed fixes the bits, so each
    // run paints the same two pictures.
    constexpr int side = 256;
    std::mt19937 random(seed);
    std::ofstream out(file);
    out << "#define noise_width " << side << "\n#define noise_height " << side
        << "\nstatic unsigned char noise_bits[] = {";
    // The reader takes short lines only.
    char value[8];
    for (int i = 0; i < side * side / 8; ++i) {
        std::snprintf(value, sizeof value, "0x%02x", static_cast<unsigned>(random() & 0xFF));
        out << (i ? "," : "") << (i % 12 == 0 ? "\n   " : " ") << value;
    }
    out << "};\n";
}

// A root window that changes all over, ten times a second, while it lives.
class NoisyScreen {
public:
    // Both bitmaps are written and closed before the painter starts, so xsetroot never reads half
    // a file.
    NoisyScreen(std::string display, const fs::path& folder) : display_(std::move(display)) {
        noise_[0] = folder / "noise-a.xbm";
        noise_[1] = folder / "noise-b.xbm";
        writeNoise(noise_[0], 1);
        writeNoise(noise_[1], 2);
        painter_ = std::thread([this] {
            // The two bitmaps take turns (0, 1, 0, 1), because painting the same one again would
            // change nothing on the screen. Waiting for xsetroot keeps two paints from
            // overlapping.
            for (int i = 0; !stop_; ++i) {
                Process paint("/usr/bin/xsetroot", {"-display", display_, "-bitmap", noise_[i % 2].string()});
                paint.wait();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~NoisyScreen() {
        // The flag is looked at once a round, so the join waits for the paint and the pause under
        // way. The thread uses the members, hence it must be over before they go.
        stop_ = true;
        painter_.join();
    }

private:
    std::string display_;
    fs::path noise_[2];
    std::atomic<bool> stop_{false};
    std::thread painter_;
};

// A terminal host as people run it (the one-second poll and its ping deadline run) on a private
// X server, with a device paired.
struct PairedHost {
    // The members are built before this body runs, so the X server was already tried here; without
    // Xvfb its process just ends and display() stays empty. The host is declared after the server
    // and the folder it uses, and is therefore destroyed before them.
    PairedHost() {
        if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::access("/usr/bin/xsetroot", X_OK) != 0) return;
        host = std::make_unique<Host>(
            std::vector<std::string>{"--route", "127.0.0.1", "--secrets", (home.path() / "secrets").string()},
            home.path(), std::map<std::string, std::string>{{"DISPLAY", x.display()}});
        const auto code = host->nextCode();
        // pair() gives an optional exit status, and an empty one is not equal to 0, so a pairing
        // request that never showed up leaves `ready` false too.
        if (code && pair(*host, *code, "Pad", "616161", record) == 0) ready = true;
    }
    PrivateX x;
    testing::TempFolder home;
    fs::path record = home.path() / "pad.json";
    std::unique_ptr<Host> host;
    bool ready = false;
};

// GoogleTest builds a new fixture object for each test, so every test below has an X server, a
// home folder and a paired host of its own.
class PairedHostEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // No host means a missing tool and skips the test; a host that did not get as far as
        // pairing is a failure.
        if (!paired.host) GTEST_SKIP() << "Xvfb and xsetroot are needed";
        ASSERT_TRUE(paired.ready) << paired.host->process().transcript();
    }
    PairedHost paired;
};

// Ten sessions run one after another on the same pairing, so that a goodbye lost only now and then
// shows as well. A missing one does not stop the loop; the count is compared at the end.
TEST_F(PairedHostEndToEnd, TheGoodbyeOfEveryHostSideEndReachesADeviceThatStreamsAndAcknowledges) {
    Host& host = *paired.host;
    // As a local it ends with the test body, before the fixture takes down the X server it paints
    // on.
    NoisyScreen screen(paired.x.display(), paired.home.path());
    constexpr int trials = 10;
    int told = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE(trial);
        auto session = device({"connect", paired.record.string(), "--ping", "1"});
        // waitFor() moves past the lines it has looked at, so this cannot match the start of an
        // earlier trial.
        ASSERT_TRUE(host.process().waitFor(lineIs("Session started with “Pad”."))) << host.process().transcript();
        session->write(R"({"jpegFallback":{}})" "\n" R"({"quality":{"_0":"sharp"}})" "\n" R"({"paused":{"_0":false}})" "\n");
        ASSERT_TRUE(session->waitFor(startsWith(R"({"frame":)"))) << session->transcript();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // pictures keep flowing
        host.type("disconnect");
        told += session->waitFor(lineIs(R"({"goodbye":{"_0":"The Mac ended this session."}})"),
                                 std::chrono::seconds(5)).has_value();
        EXPECT_TRUE(session->wait(std::chrono::seconds(5))) << session->transcript();
        // The next trial connects only after the host has closed this session, so that two
        // sessions never overlap.
        ASSERT_TRUE(host.process().waitFor(lineIs("Session ended."))) << host.process().transcript();
    }
    EXPECT_EQ(told, trials);
    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
}

// Three threads work here: one plays the device, one samples the host's memory, and the test's own
// waits for the end of the session. The device goes on sending frameSeen after it stops reading,
// so acknowledgements alone must not be enough to keep the session alive.
TEST_F(PairedHostEndToEnd, ADeviceThatAcknowledgesButNeverReadsEndsOverloadedWhileTheHostStaysSmall) {
    Host& host = *paired.host;
    const Endpoint granted = device::loadRecord(paired.record.string());
    NoisyScreen screen(paired.x.display(), paired.home.path());
    std::atomic<bool> stop{false};
    const long start = residentKiB(host.process().pid());
    // A plain long is enough: after the start only the watching thread touches it, and the test
    // reads it again after joining that thread.
    long peak = start;
    std::atomic<bool> ended{false};
    std::atomic<int> shown{0};
    std::atomic<long> shownBytes{0};
    // The device asks for sharp JPEG pictures and answers every frame it was never shown.
    std::thread device([&] {
        try {
            auto link = device::DeviceLink::open({"127.0.0.1", granted.port, granted.pin, granted.key});
            link->send(Packet(Message(msg::hello{2})));
            link->send(Packet(Message(msg::jpegFallback{})));
            link->send(Packet(Message(msg::quality{Quality::sharp})));
            link->send(Packet(Message(msg::paused{false})));
            // First it reads, to see that large pictures flow; then it stops reading.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            // Every picture received in these two seconds gets one frameSeen. The short receive
            // timeout lets the loop look at the clock even when nothing comes.
            while (std::chrono::steady_clock::now() < until) {
                if (auto packet = link->receive(std::chrono::milliseconds(200)); packet && packet->frame()) {
                    ++shown;
                    shownBytes += static_cast<long>(packet->frame()->bytes.size());
                    link->send(Packet(Message(msg::frameSeen{})));
                }
            }
            // With a pause of 5 ms this makes at most 200 acknowledgements a second, and a ping at
            // i = 0, 200, 400, about one a second. Nothing calls receive() any more.
            for (std::uint64_t i = 0; !stop; ++i) {
                link->send(Packet(Message(msg::frameSeen{})));
                if (i % 200 == 0) link->send(Packet(Message(msg::ping{i})));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } catch (const device::DeviceError&) {
        }
        ended = true;
    });
    ASSERT_TRUE(host.process().waitFor(lineIs("Session started with “Pad”."))) << host.process().transcript();
    std::thread watch([&] {
        while (!stop) {
            // Sampled about fifty times a second, so a rise shorter than 20 ms can go unseen.
            peak = std::max(peak, residentKiB(host.process().pid()));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // The outcome is kept rather than asserted here, so that both threads are joined before a
    // failed assertion leaves the test; destroying a thread that is still joinable ends the whole
    // program.
    const bool over = host.process().waitFor(lineIs("Session ended."), std::chrono::seconds(30)).has_value();
    stop = true;
    watch.join();
    device.join();
    // This also guards the division by `shown` just below.
    ASSERT_GT(shown, 0) << "no picture came while the device read";
    std::printf("%d frames of %ld KiB on average while the device read\n", shown.load(),
                shownBytes / shown / 1024);
    ASSERT_TRUE(over) << "the session of a device that never reads did not end; the host grew by "
                      << (peak - start) / 1024 << " MiB";
    if (residentIsLive) {
        // Both sizes are in KiB, so the limit of 64 * 1024 is 64 MiB of growth over the size
        // before the device connected.
        EXPECT_LT(peak - start, 64 * 1024) << "the host grew by " << (peak - start) / 1024 << " MiB";
    }
    std::printf("host resident size: %ld MiB at the start, %ld MiB at the peak\n", start / 1024, peak / 1024);
    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
}

TEST_F(PairedHostEndToEnd, AHostStoppedWhileTheDeviceKeptPingingKeepsTheSession) {
    Host& host = *paired.host;
    auto session = device({"connect", paired.record.string(), "--ping", "2"});
    ASSERT_TRUE(host.process().waitFor(lineIs("Session started with “Pad”.")))
        << host.process().transcript();

    // A stopped process neither reads nor runs its timers, while its clock goes on. What the
    // device sends meanwhile waits in the socket buffers until SIGCONT.
    host.process().signal(SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(30));
    host.process().signal(SIGCONT);
    // Well past the next polls: the pings that waited are read, and new ones keep coming.
    EXPECT_FALSE(host.process().waitFor(lineIs("Session ended."), std::chrono::seconds(6)))
        << host.process().transcript();
    // A timeout of zero asks once whether the device has exited; none means that it still runs.
    EXPECT_FALSE(session->wait(std::chrono::seconds(0))) << session->transcript();

    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
}

// Idle TCP connections from one source address to one port, reopened as soon as the host drops
// them, never saying a word.
class IdleFlood {
public:
    // The slots start at -1, which means not connected, and the first pass of the worker fills
    // them.
    IdleFlood(std::string from, std::uint16_t port, int count)
        : from_(std::move(from)), port_(port), sockets_(static_cast<std::size_t>(count), -1) {
        worker_ = std::thread([this] { run(); });
    }
    ~IdleFlood() {
        // The worker alone uses the sockets while it runs, so they are closed only after the join.
        stop_ = true;
        worker_.join();
        for (int fd : sockets_) if (fd >= 0) ::close(fd);
    }
    // Counts each successful connect, reopened ones included. A value above the number of slots
    // therefore proves that at least one connection was dropped and replaced.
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
                // A poll with no wait finds sockets with news. A recv of 0 is a close by the host
                // and -1 an error such as a reset; either frees the slot, while a byte that
                // arrives is thrown away and the connection kept.
                if (fd >= 0) {
                    pollfd p{fd, POLLIN, 0};
                    char byte;
                    if (::poll(&p, 1, 0) > 0 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0) {
                        ::close(fd);
                        fd = -1;
                    }
                }
                // A slot is filled again in the pass that emptied it. If the connect fails it
                // stays at -1 and is tried again 20 ms later.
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

    // The flood lasts to the end of the test, so all three attempts below compete with it.
    IdleFlood flood("127.0.0.2", port, 8);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_GE(flood.opened(), 8);
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        auto session = device({"connect", record.string()});
        EXPECT_TRUE(session->waitFor(startsWith(R"({"snapshot":)"), std::chrono::seconds(10)))
            << session->transcript();
        // The device is gone before the next attempt, so each one starts a session from nothing.
        session->signal(SIGTERM);
        session->wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // The first eight connects fill the slots; a ninth is possible only after the host closed one.
    EXPECT_GT(flood.opened(), 8) << "the host dropped the idle connections it refused to keep";
    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
}

}  // namespace
}  // namespace tidewell::e2e
