// The terminal host on the headless KWin desktop, as people run it, driven by a device: it says
// it drives KWin, lists both outputs, aims and clicks into a wev window and the events arrive
// where aimed, types what the layout has, and reads the clipboard someone else set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/files/temp_folder.h"
#include "e2e/session.h"
#include "support/wev_typed.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;

std::string kdeSocket() {
    const char* run = std::getenv("TIDEWELL_TEST_KDE_RUNTIME");
    const char* name = std::getenv("TIDEWELL_TEST_KDE_WAYLAND");
    return run && name ? std::string(run) + "/" + name : std::string();
}

bool holdsAll(const std::string& line, const std::vector<std::string>& parts) {
    return std::all_of(parts.begin(), parts.end(), [&](const std::string& part) { return line.find(part) != std::string::npos; });
}

TEST(KdeEndToEnd, DisplaysPointerTypingAndClipboardReachTheDesktop) {
    if (!std::getenv("TIDEWELL_TEST_KDE")) GTEST_SKIP() << "no KDE test desktop (TIDEWELL_TEST_KDE unset)";
    // KWin maximises the only window of a small output: wev covers Virtual-0 (640x480 at 0,0).
    Process wev("/usr/bin/stdbuf", {"-oL", "wev"}, {{"WAYLAND_DISPLAY", kdeSocket()}});
    ASSERT_TRUE(wev.waitFor([](const std::string& line) { return holdsAll(line, {"configure: width: 640; height: 480"}); }))
        << wev.transcript();

    testing::TempFolder home;
    const fs::path secrets = home.path() / "secrets";
    Host host({"--route", "127.0.0.1", "--secrets", secrets.string(), "--allow-input", "--allow-clipboard",
               "--all-displays"},
              home.path(), {{"WAYLAND_DISPLAY", kdeSocket()}, {"DISPLAY", ""}});
    ASSERT_TRUE(host.process().waitFor(contains("(KDE’s KWin)"))) << host.process().transcript();
    std::string problem;
    auto session = connectPaired(host, home.path(), problem);
    ASSERT_TRUE(session) << problem;

    auto snapshotSays = [&](const std::vector<std::string>& parts) {
        auto says = [&](const std::string& line) { return line.starts_with(R"({"snapshot":)") && holdsAll(line, parts); };
        const auto& lines = session->output();
        return std::any_of(lines.begin(), lines.end(), says) || session->waitFor(says).has_value();
    };
    EXPECT_TRUE(snapshotSays({R"("input":true)", R"("name":"Virtual-0")", R"("name":"Virtual-1")"}))
        << session->transcript();

    // A quarter across and half down the main display, Virtual-0.
    ASSERT_TRUE(session->write(R"({"pointer":{"_0":"aim","_1":0.25,"_2":0.5}})" "\n"));
    ASSERT_TRUE(session->write(R"({"pointer":{"_0":"click","_1":0,"_2":0}})" "\n"));
    auto wevSays = [&](const std::vector<std::string>& parts) {
        return wev.waitFor([&](const std::string& line) { return holdsAll(line, parts); }).has_value();
    };
    EXPECT_TRUE(wevSays({"x, y: 160.00", ", 240.00"})) << wev.transcript() << host.process().transcript();
    EXPECT_TRUE(wevSays({"button: ", "272", "pressed"})) << wev.transcript();
    EXPECT_TRUE(wevSays({"button: ", "272", "released"})) << wev.transcript();

    // Fake input types only what the layout has: ü, ß and the emoji are left out.
    ASSERT_TRUE(session->write(R"({"type":{"_0":"Grüße €, 😀"}})" "\n"));
    const std::string expected = "Gre €, ";
    const std::string typed = testing::wevTyped(
        [&] { return wev.waitFor([](const std::string&) { return true; }, Process::Seconds(10)); }, expected.size());
    EXPECT_EQ(typed, expected) << wev.transcript();

    Process copy("/usr/bin/wl-copy", {"Tidewell clipboard ✓ 42"}, {{"WAYLAND_DISPLAY", kdeSocket()}});
    ASSERT_EQ(copy.wait(), 0) << copy.transcript();
    ASSERT_TRUE(session->write(R"({"action":{"_0":"copyText"}})" "\n"));
    EXPECT_TRUE(session->waitFor(lineIs(R"({"clipboard":{"_0":"Tidewell clipboard ✓ 42"}})")))
        << session->transcript() << host.process().transcript();

    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
    wev.signal(SIGTERM);
    wev.wait(Process::Seconds(5));
}

}  // namespace
}  // namespace tidewell::e2e
