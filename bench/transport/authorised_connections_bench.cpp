// Authorised connections per second on loopback (TCP + TLS 1.3 + challenge + marker), the host's
// Link on Qt against the device client, beside openssl s_time against openssl s_server with the
// same certificate and key, measured in the same run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QProcess>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <future>
#include <map>
#include <optional>
#include <regex>
#include <thread>

#include "device/device_link.h"
#include "core/identity/host_identity.h"
#include "core/link/link.h"
#include "linux/common/loop/qt_loop.h"
#include "linux/common/net/qt_network.h"

namespace tidewell {
namespace {

// The host on a thread of its own with its own Qt event loop; every link is dropped when it ends.
class Host {
public:
    Host() : identity_(SigningKey::generate()) {
        peer_.name = "Bench";
        peer_.host = "127.0.0.1";
        std::promise<std::uint16_t> ready;
        auto portFuture = ready.get_future();
        thread_ = std::thread([this, &ready] { run(ready); });
        port_ = portFuture.get();
    }
    ~Host() {
        QMetaObject::invokeMethod(context_, [this] { events_->quit(); }, Qt::QueuedConnection);
        thread_.join();
    }
    device::Target target() const { return {"127.0.0.1", port_, identity_.pin, peer_.key}; }
    const HostIdentity& identity() const { return identity_; }

private:
    void run(std::promise<std::uint16_t>& ready) {
        QObject context;
        QEventLoop events;
        context_ = &context;
        events_ = &events;
        common::QtLoop loop(&context);
        common::QtNetwork network;
        std::map<Link*, std::shared_ptr<Link>> links;
        auto listener = network.listen({0, true, identity_.identity});
        listener->setStateHandler([&](const Listener::Event& event) {
            if (event.state == Listener::State::ready) ready.set_value(*event.port);
        });
        listener->setNewConnectionHandler([&](std::shared_ptr<Connection> connection) {
            auto link = std::make_shared<Link>(std::move(connection), peer_, loop);
            Link* raw = link.get();
            link->ended = [&links, raw](const std::string&) { links.erase(raw); };
            links[raw] = link;
            link->start();
        });
        listener->start();
        events.exec();
        links.clear();
    }

    HostIdentity identity_;
    Endpoint peer_;
    std::uint16_t port_ = 0;
    std::thread thread_;
    QObject* context_ = nullptr;
    QEventLoop* events_ = nullptr;
};

Host& host() {
    static Host* instance = new Host;
    return *instance;
}

void BM_AuthorisedConnection(benchmark::State& state) {
    const device::Target target = host().target();
    for (auto _ : state) {
        auto link = device::DeviceLink::open(target);
        benchmark::DoNotOptimize(link.get());
    }
    state.counters["connections/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AuthorisedConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

bool writePem(const std::string& path, const Bytes& der, bool key) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    const unsigned char* at = der.data();
    bool ok = false;
    if (key) {
        EVP_PKEY* pkey = d2i_AutoPrivateKey(nullptr, &at, static_cast<long>(der.size()));
        ok = pkey && PEM_write_PrivateKey(file, pkey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        EVP_PKEY_free(pkey);
    } else {
        X509* certificate = d2i_X509(nullptr, &at, static_cast<long>(der.size()));
        ok = certificate && PEM_write_X509(file, certificate) == 1;
        X509_free(certificate);
    }
    std::fclose(file);
    return ok;
}

// A port nobody listens on now: the kernel's choice for a socket bound to port 0.
int freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

// openssl s_server -tls1_3 with the host's key and certificate on a free loopback port, started
// once and kept for every repetition: a setup that fails fails every repetition alike (the
// benchmark library cannot summarise repetitions of which only some were skipped).
class OpensslServer {
public:
    OpensslServer() {
        const std::string certificate = directory_.filePath("host.pem").toStdString();
        const std::string key = directory_.filePath("key.pem").toStdString();
        const auto& identity = *host().identity().identity;
        if (!writePem(certificate, identity.certificateDer, false) || !writePem(key, identity.privateKeyDer, true)) {
            error_ = "could not write the PEM files";
            return;
        }
        // Another process can take the port between the probe and the server's bind: try again.
        for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
            const int port = freePort();
            if (port == 0) continue;
            // Nobody reads the server's chatter while s_time runs: a full pipe would stop it.
            server_.setStandardOutputFile(QProcess::nullDevice());
            server_.setStandardErrorFile(QProcess::nullDevice());
            server_.start("openssl", {"s_server", "-quiet", "-naccept", "1000000", "-tls1_3", "-accept",
                                      QString::number(port), "-cert", QString::fromStdString(certificate), "-key",
                                      QString::fromStdString(key)});
            if (!server_.waitForStarted(5'000)) break;
            if (accepting(port)) {
                port_ = port;
            } else {
                server_.kill();
                server_.waitForFinished(2'000);
            }
        }
        if (port_ == 0) error_ = "openssl s_server did not start listening";
    }
    ~OpensslServer() {
        server_.kill();
        server_.waitForFinished(2'000);
    }
    int port() const { return port_; }
    const std::string& error() const { return error_; }

private:
    // Listening once a plain TCP connection goes through (the server shrugs off the handshake
    // that never comes), or given up when the server has gone (its bind failed).
    bool accepting(int port) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10'000 && server_.state() == QProcess::Running) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
            if (probe.waitForConnected(500)) return true;
            QThread::msleep(20);
        }
        return false;
    }

    QTemporaryDir directory_;
    QProcess server_;
    int port_ = 0;
    std::string error_;
};

// Connections per second of one `openssl s_time -new` run: its count over the run's own wall
// time (s_time itself reports whole seconds only). Nothing when its output holds no count.
std::optional<double> sTimeRate(int port, int seconds) {
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer wall;
    wall.start();
    client.start("openssl", {"s_time", "-connect", QStringLiteral("127.0.0.1:%1").arg(port), "-new", "-time",
                             QString::number(seconds)});
    if (!client.waitForFinished((seconds + 60) * 1'000)) {
        client.kill();
        client.waitForFinished(2'000);
        return std::nullopt;
    }
    const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    const std::string out = client.readAll().toStdString();
    std::smatch match;
    // "N connections in T.TTs; R connections/user sec, bytes read B"
    if (client.exitStatus() != QProcess::NormalExit ||
        !std::regex_search(out, match, std::regex(R"((\d+) connections in [0-9.]+s;)")))
        return std::nullopt;
    const double connections = std::stod(match[1]);
    if (connections <= 0 || elapsed <= 0) return std::nullopt;
    return connections / elapsed;
}

// openssl s_time -new against openssl s_server -tls1_3, same key and certificate, loopback.
void BM_OpensslSTime(benchmark::State& state) {
    static OpensslServer* server = new OpensslServer;  // shared by the repetitions
    if (!server->error().empty()) {
        state.SkipWithError(server->error().c_str());
        return;
    }
    double rate = 0;
    for (auto _ : state) {
        // An unreadable run is run again rather than skipped: a repetition skipped among
        // measured ones would take the whole program down with it.
        for (int attempt = 0; attempt < 3 && rate == 0; ++attempt)
            rate = sTimeRate(server->port(), static_cast<int>(state.range(0))).value_or(0);
    }
    if (rate == 0) state.SetLabel("no s_time result in three runs");
    state.counters["connections/s"] = rate;
}
BENCHMARK(BM_OpensslSTime)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tidewell
