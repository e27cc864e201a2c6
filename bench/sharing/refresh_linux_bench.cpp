// The one-second poll on this machine's real seams: RandR displays and the Screen Recording
// stand-in from the X server, the XTest permission, the battery from sysfs and,
// during a session with control allowed, the frontmost application through EWMH. Run it under
// scripts/with-test-env.sh for a private Xvfb.
#include <benchmark/benchmark.h>

#include <memory>

#include "linux/common/apps/desktop_applications.h"
#include "linux/x11/capture/x11_displays.h"
#include "fakes/fake_audio_devices.h"
#include "linux/common/power/sysfs_power_sources.h"
#include "linux/x11/input/ewmh.h"
#include "linux/x11/input/xtest_permission.h"
#include "core/sharing/harness.h"
#include "core/sharing/desktop_status.h"

namespace tidewell::testing {
namespace {

struct LinuxDesktop {
    explicit LinuxDesktop(Loop& loop) : connection(x11::XConnection::open()) {
        if (!connection) return;
        applications = std::make_unique<common::DesktopApplications>(
            loop, std::make_shared<x11::EwmhDesktopWindows>(connection));
        permission = std::make_unique<x11::XTestPermission>(connection);
        desktop = std::make_unique<DesktopStatus>(
            DesktopStatus::Seams{displays, *permission, *applications, power, audioDevices});
    }
    FakeAudioDevices audioDevices;  // the seam the poll does not reach
    std::shared_ptr<x11::XConnection> connection;
    x11::X11Displays displays;
    common::SysfsPowerSources power;
    std::unique_ptr<common::DesktopApplications> applications;
    std::unique_ptr<x11::XTestPermission> permission;
    std::unique_ptr<DesktopStatus> desktop;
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
