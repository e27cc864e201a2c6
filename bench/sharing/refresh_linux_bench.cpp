// The one-second poll on this machine's real seams: RandR displays and the Screen Recording
// stand-in from the X server, the injector's Accessibility check, the battery from sysfs and,
// during a session with control allowed, the frontmost application through EWMH. Run it under
// scripts/with-test-env.sh for a private Xvfb.
#include <benchmark/benchmark.h>

#include <memory>

#include "apps/desktop_applications.h"
#include "capture/x11_displays.h"
#include "fakes/fake_input_platform.h"
#include "linux/input/sysfs_power_sources.h"
#include "linux/input/xtest_poster.h"
#include "sharing/harness.h"
#include "desktop/desktop_parts.h"

namespace tidewell::testing {
namespace {

struct LinuxDesktop {
    explicit LinuxDesktop(Loop& loop) : connection(x11::XConnection::open()) {
        if (!connection) return;
        poster = std::make_unique<x11::XTestPoster>(connection);
        applications = std::make_unique<apps::DesktopApplications>(loop, connection);
        input = Input::create({loop, *poster, displays, fake.power, *applications, fake.accessibility,
                               fake.permission, power, fake.audioDevices, [] { return std::nullopt; }});
        desktop = std::make_unique<DesktopPart>(input, displays);
    }
    FakeInputPlatform fake;  // the seams the poll does not reach
    std::shared_ptr<x11::XConnection> connection;
    X11Displays displays;
    linux_power::SysfsPowerSources power;
    std::unique_ptr<x11::XTestPoster> poster;
    std::unique_ptr<apps::DesktopApplications> applications;
    std::shared_ptr<Input> input;
    std::unique_ptr<DesktopPart> desktop;
};

void RefreshLinux(benchmark::State& state, bool inSession) {
    Harness h;
    LinuxDesktop host(h.loop);
    if (!host.desktop) {
        state.SkipWithError("no X server: run under scripts/with-test-env.sh");
        return;
    }
    h.desktopInUse = host.desktop.get();
    const Endpoint phone = h.paired("Phone", 50'001);
    Sharing& sharing = h.make();
    std::shared_ptr<FakePeerLink> link;
    if (inSession) {
        h.started();
        sharing.setAllowed(true);
        link = h.session(phone);
    }
    for (auto _ : state) {
        sharing.refresh();
        if (link) link->sent.clear();
    }
}
BENCHMARK_CAPTURE(RefreshLinux, idle, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RefreshLinux, inSession, true)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tidewell::testing
