// The cost of the one-second poll, which runs for the life of the process: the controller's own
// work on fakes (idle, sharing, and during a session, where it also rebuilds the snapshot).
#include <benchmark/benchmark.h>

#include "core/sharing/harness.h"

namespace tidewell::testing {
namespace {

void RefreshIdle(benchmark::State& state) {
    Harness h;
    Sharing& sharing = h.make();
    for (auto _ : state) sharing.refresh();
}
BENCHMARK(RefreshIdle);

void RefreshSharing(benchmark::State& state) {
    Harness h;
    h.paired("Phone", 50'001);
    h.paired("Tablet", 50'002);
    Sharing& sharing = h.started();
    for (auto _ : state) sharing.refresh();
}
BENCHMARK(RefreshSharing);

void RefreshInSession(benchmark::State& state) {
    Harness h;
    const Endpoint phone = h.paired("Phone", 50'001);
    Sharing& sharing = h.started();
    sharing.setAllowed(true);
    sharing.setSharingAll(true);
    auto link = h.session(phone);
    for (auto _ : state) {
        sharing.refresh();
        link->deliver(msg::ping{1});  // keeps the session alive (virtual time stands still anyway)
        link->sent.clear();
    }
}
BENCHMARK(RefreshInSession);

}  // namespace
}  // namespace tidewell::testing

namespace tidewell::testing {
namespace {

// The controller's part of a session start: a connection admitted, its hello routed, the first
// snapshot built and sent, then the session ended again (network and handshake not included).
void SessionStart(benchmark::State& state) {
    Harness h;
    const Endpoint phone = h.paired("Phone", 50'001);
    Sharing& sharing = h.started();
    auto listener = h.network.listenerOn(phone.port);
    for (auto _ : state) {
        listener->connect();
        auto link = h.links.back();
        link->deliver(msg::hello{2});
        benchmark::DoNotOptimize(link->sent.size());
        sharing.endSession();
        h.links.clear();
        listener->accepted.clear();
    }
}
BENCHMARK(SessionStart);

}  // namespace
}  // namespace tidewell::testing
