// The one-second poll against the real display server: RandR monitors and the Screen Recording
// stand-in from an X server (run under scripts/with-test-env.sh for a private Xvfb).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "capture/x11_displays.h"
#include "sharing/harness.h"

namespace tidewell::testing {
namespace {

// The fake desktop with its displays read from the X server.
class X11Desktop : public FakeDesktop {
public:
    std::vector<Screen> screens() override { return screensOf(displays.list()); }
    std::uint32_t mainDisplay() override { return displays.mainDisplay(); }
    bool screenAccess() override { return displays.screenAccess(); }
    X11Displays displays;
};

void RefreshOnX11(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X server: run under scripts/with-test-env.sh");
        return;
    }
    X11Desktop desktop;
    Harness h;
    h.desktopInUse = &desktop;
    Sharing& sharing = h.make();
    for (auto _ : state) sharing.refresh();
}
BENCHMARK(RefreshOnX11)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tidewell::testing
