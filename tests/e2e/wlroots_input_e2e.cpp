// The terminal host on the sway test desktop, as people run it, driven by a device: it says
// input is possible and names the focused wev window as the frontmost application, aims and
// clicks into it and the events arrive where aimed, types "Grüße €, 😀" exactly, reads the
// clipboard someone else set and moves the window to the next display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/files/temp_folder.h"
#include "e2e/session.h"
#include "linux/wlroots/wev_window.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;
using testing::WevWindow;

TEST(WlrootsEndToEnd, PointerTypingAndClipboardReachTheDesktop) {
    if (!testing::swayRuns()) GTEST_SKIP() << "no sway test desktop (TIDEWELL_TEST_SWAY unset)";
    testing::application();
    WevWindow window("HEADLESS-1");
    ASSERT_TRUE(window.ok()) << window.transcript();

    testing::TempFolder home;
    // As people run it (not the loopback test mode), so the desktop is polled as it is there;
    // secrets in private files, so no other test's keyring items are touched.
    const fs::path secrets = home.path() / "secrets";
    // Full allocation stacks under the sanitizers, so Qt's own Wayland leaks at exit can be told
    // from ours.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions = std::string(asan ? asan : "") + ":fast_unwind_on_malloc=0";
    Host host({"--route", "127.0.0.1", "--secrets", secrets.string(), "--allow-input", "--allow-clipboard"},
              home.path(),
              {{"WAYLAND_DISPLAY", testing::swaySocket()},
               {"SWAYSOCK", testing::swayIpcSocket()},
               {"DISPLAY", ""},
               {"ASAN_OPTIONS", asanOptions}});
    ASSERT_TRUE(host.process().waitFor(contains("wlroots"))) << host.process().transcript();
    std::string problem;
    auto session = connectPaired(host, home.path(), problem);
    ASSERT_TRUE(session) << problem;

    // The shared output is listed, input is possible and the focused wev window is in front.
    auto snapshotSays = [&](const std::vector<std::string>& parts) {
        auto says = [&](const std::string& line) {
            if (!line.starts_with(R"({"snapshot":)")) return false;
            return std::all_of(parts.begin(), parts.end(),
                               [&](const std::string& part) { return line.find(part) != std::string::npos; });
        };
        const auto& lines = session->output();
        return std::any_of(lines.begin(), lines.end(), says) || session->waitFor(says).has_value();
    };
    EXPECT_TRUE(snapshotSays({R"("app":"wev")", R"("input":true)", R"("name":"HEADLESS-1")"}))
        << session->transcript();

    // The main display is HEADLESS-1 (640x480 at 0,0): a quarter across, half down.
    ASSERT_TRUE(session->write(R"({"pointer":{"_0":"aim","_1":0.25,"_2":0.5}})" "\n"));
    ASSERT_TRUE(session->write(R"({"pointer":{"_0":"click","_1":0,"_2":0}})" "\n"));
    EXPECT_TRUE(window.next({"x, y: 160.00", "240.00"})) << window.transcript() << host.process().transcript();
    EXPECT_TRUE(window.next({"button: ", "272", "pressed"})) << window.transcript();
    EXPECT_TRUE(window.next({"button: ", "272", "released"})) << window.transcript();

    ASSERT_TRUE(session->write(R"({"type":{"_0":"Grüße €, 😀"}})" "\n"));
    const std::string expected = "Grüße €, 😀";
    EXPECT_EQ(window.typed(expected.size()), expected) << window.transcript();

    Process copy("/usr/bin/wl-copy", {"Tidewell clipboard ✓ 42"}, {{"WAYLAND_DISPLAY", testing::swaySocket()}});
    ASSERT_EQ(copy.wait(), 0) << copy.transcript();
    ASSERT_TRUE(session->write(R"({"action":{"_0":"copyText"}})" "\n"));
    EXPECT_TRUE(session->waitFor(lineIs(R"({"clipboard":{"_0":"Tidewell clipboard ✓ 42"}})")))
        << session->transcript() << host.process().transcript();

    // "Move to the next display": the focused window goes to HEADLESS-2, where sway tiles it.
    ASSERT_TRUE(session->write(R"({"action":{"_0":"move"}})" "\n"));
    EXPECT_TRUE(window.next({"configure: width: 480; height: 360"})) << window.transcript() << session->transcript();

    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
}

}  // namespace
}  // namespace tidewell::e2e
