// Authorised connections per second on loopback (TCP + TLS 1.3 + challenge + marker), the host's
// Link on Qt against the device client, beside openssl s_time against openssl s_server with the
// same certificate and key, measured in the same run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <unistd.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <future>
#include <map>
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

// openssl s_time -new against openssl s_server -tls1_3, same key and certificate, loopback.
void BM_OpensslSTime(benchmark::State& state) {
    QTemporaryDir directory;
    const std::string certificate = directory.filePath("host.pem").toStdString();
    const std::string key = directory.filePath("key.pem").toStdString();
    const auto& identity = *host().identity().identity;
    if (!writePem(certificate, identity.certificateDer, false) || !writePem(key, identity.privateKeyDer, true)) {
        state.SkipWithError("could not write the PEM files");
        return;
    }
    const int port = 20'000 + static_cast<int>(::getpid() % 20'000);
    QProcess server;
    server.start("openssl", {"s_server", "-quiet", "-naccept", "1000000", "-tls1_3", "-accept",
                             QString::number(port), "-cert", QString::fromStdString(certificate), "-key",
                             QString::fromStdString(key)});
    if (!server.waitForStarted(5'000)) {
        state.SkipWithError("openssl s_server did not start");
        return;
    }
    QThread::msleep(300);
    double rate = 0;
    for (auto _ : state) {
        QProcess client;
        client.start("openssl", {"s_time", "-connect", QStringLiteral("127.0.0.1:%1").arg(port), "-new", "-time",
                                 QString::number(state.range(0))});
        client.waitForFinished(60'000);
        const std::string out = client.readAllStandardOutput().toStdString();
        std::smatch match;
        // "N connections in T.TTs; R connections/user sec" then "N connections in S real seconds"
        if (std::regex_search(out, match, std::regex(R"((\d+) connections in (\d+) real seconds)"))) {
            rate = std::stod(match[1]) / std::max(1.0, std::stod(match[2]));
        }
    }
    server.kill();
    server.waitForFinished(2'000);
    if (rate == 0) state.SkipWithError("could not read the s_time result");
    state.counters["connections/s"] = rate;
}
BENCHMARK(BM_OpensslSTime)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tidewell
