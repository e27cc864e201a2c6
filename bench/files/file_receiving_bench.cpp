// Receiving a file from a device over real TLS on loopback: the terminal host in loopback test
// mode, a device connected in this process, the file sent in 256 KiB chunks as fast as the host
// acknowledges them. Beside it, raw TLS 1.3 throughput between two socat processes on the same
// machine, writing to the same disk. Counters: MB/s, and the host's peak resident memory
// (VmHWM) before and after the transfer.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "device/device_link.h"
#include "device/records_io.h"
#include "e2e/process.h"
#include "core/protocol/packet.h"

namespace tidewell {
namespace {

namespace fs = std::filesystem;
using e2e::Process;
using Clock = std::chrono::steady_clock;

constexpr std::size_t chunkSize = 256u << 10;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "tidewell-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

double peakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6));
    return 0;
}

Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    std::mt19937_64 random(7);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random() >> 56);
    return bytes;
}

// Reads packets until `received` with `count` arrives; throws on transferFailed.
void awaitReceived(device::DeviceLink& link, std::int64_t count, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        auto packet = link.receive(std::chrono::milliseconds(200));
        if (!packet || !packet->message()) continue;
        if (const auto* r = std::get_if<msg::received>(packet->message()); r && r->bytes >= count) return;
        if (std::holds_alternative<msg::transferFailed>(*packet->message()))
            throw std::runtime_error("transfer failed");
    }
    throw std::runtime_error("no acknowledgement in time");
}

void drainReplies(device::DeviceLink& link) {
    while (link.readable(std::chrono::milliseconds(0))) link.receive(std::chrono::milliseconds(0));
}

void ReceiveFile(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const Bytes piece = pattern(chunkSize);
    for (auto _ : state) {
        TempDir home;
        Process host(TIDEWELL_HOST_PROGRAM, {"--headless", "--local-test", "--allow-files"},
                     {{"HOME", home.path.string()}, {"XDG_CONFIG_HOME", (home.path / ".config").string()}});
        const auto code = host.waitFor(e2e::startsWith("tidewell:2:"));
        if (!code) return state.SkipWithError("the host printed no pairing code");
        const fs::path record = home.path / "pad.json";
        Process pairing(TIDEWELL_DEVICE_PROGRAM,
                        {"pair", *code, "--name", "Bench", "--digits", "111111", "--save", record.string()});
        if (!host.waitFor(e2e::contains("asks to pair"))) return state.SkipWithError("no pair request");
        host.write("y\n");
        if (pairing.wait() != 0) return state.SkipWithError("pairing failed");

        const Endpoint granted = device::loadRecord(record.string());
        auto link = device::DeviceLink::open({granted.host, granted.port, granted.pin, granted.key});
        link->send(Packet(Message(msg::hello{2})));
        const Uuid id = Uuid::random();
        link->send(Packet(Message(msg::offer{id, "bench.bin", static_cast<std::int64_t>(size)})));
        awaitReceived(*link, 0, std::chrono::seconds(10));
        const double before = peakKiB(host.pid());

        // Every chunk carries the same bytes, so the device encodes its packet once: the device
        // side then costs about what the raw sender costs (encryption only), and the figure is
        // the host's.
        const Bytes wire = Packet(Message(msg::chunk{id, piece})).bytes();
        const auto start = Clock::now();
        for (std::size_t sent = 0; sent < size; sent += chunkSize) {
            link->sendRaw(wire);
            drainReplies(*link);
        }
        awaitReceived(*link, static_cast<std::int64_t>(size), std::chrono::seconds(300));
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        state.SetIterationTime(elapsed.count());
        state.counters["MB/s"] = static_cast<double>(size) / 1e6 / elapsed.count();
        state.counters["hostPeakKiB_before"] = before;
        state.counters["hostPeakKiB_after"] = peakKiB(host.pid());
        host.write("quit\n");
        host.wait();
    }
}

std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The same bytes through TLS 1.3 with nothing on top: socat to socat on loopback, a throw-away
// P-256 certificate, the receiver writing a file in the same temporary folder.
void RawTls13(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        TempDir dir;
        const std::string key = (dir.path / "key.pem").string();
        const std::string cert = (dir.path / "cert.pem").string();
        Process makeCert("/usr/bin/openssl",
                         {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                          "-subj", "/CN=bench", "-days", "1", "-keyout", key, "-out", cert});
        if (makeCert.wait() != 0) return state.SkipWithError("openssl could not make a certificate");
        const fs::path source = dir.path / "source.bin";
        {
            std::ofstream out(source, std::ios::binary);
            const Bytes piece = pattern(chunkSize);
            for (std::size_t at = 0; at < size; at += chunkSize)
                out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
        }
        const std::string port = std::to_string(freePort());
        Process server("/usr/bin/socat",
                       {"-u", "OPENSSL-LISTEN:" + port + ",bind=127.0.0.1,reuseaddr,cert=" + cert + ",key=" + key +
                                  ",verify=0,openssl-min-proto-version=TLS1.3",
                        "CREATE:" + (dir.path / "landed.bin").string()});
        // The listener is up once it accepts a plain TCP connection attempt; give it a moment.
        for (int i = 0; i < 100; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // Probing would consume the single accept of socat; so only check the port is bound.
            const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
            ::close(fd);
            if (bound) break;
            ::usleep(20'000);
        }
        const auto start = Clock::now();
        Process client("/usr/bin/socat",
                       {"-u", "OPEN:" + source.string(),
                        "OPENSSL:127.0.0.1:" + port + ",verify=0,openssl-min-proto-version=TLS1.3"});
        if (client.wait(std::chrono::seconds(300)) != 0) return state.SkipWithError(("socat client: " + client.transcript()).c_str());
        if (server.wait(std::chrono::seconds(60)) != 0) return state.SkipWithError(("socat server: " + server.transcript()).c_str());
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        if (fs::file_size(dir.path / "landed.bin") != size) return state.SkipWithError("raw TLS lost bytes");
        state.SetIterationTime(elapsed.count());
        state.counters["MB/s"] = static_cast<double>(size) / 1e6 / elapsed.count();
    }
}

BENCHMARK(RawTls13)->Arg(512 << 20)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReceiveFile)->Arg(64 << 20)->Arg(512 << 20)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tidewell

BENCHMARK_MAIN();
