// The terminal host on a machine without a display: it says so plainly, or, with
// --virtual-display, shares a private Xvfb desktop that goes away with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "e2e/session.h"
#include "core/files/temp_folder.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;

bool installed(const char* program) {
    return ::access(("/usr/bin/" + std::string(program)).c_str(), X_OK) == 0;
}

// The first child of `parent` whose program is `name`, or 0.
pid_t childNamed(pid_t parent, const std::string& name) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || stat.substr(open + 1, close - open - 1) != name)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        long ppid = 0;
        if (rest >> state >> ppid && ppid == parent) return static_cast<pid_t>(std::stol(pid));
    }
    return 0;
}

// Whether a server accepts connections on the unix socket at `path`.
bool listening(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool accepted = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return accepted;
}

// Processes whose command line mentions `text` (the private virtual display's cookie file lives
// in the host's temporary folder, so Xvfb's command line names it).
std::vector<pid_t> processesMentioning(const std::string& text) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        const std::string line{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (line.find(text) != std::string::npos) found.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return found;
}

// Bounded wait for the processes to go (a killed process may take a moment to be reaped).
bool noneLeftSoon(const std::string& text) {
    for (int turn = 0; turn < 200; ++turn) {
        if (processesMentioning(text).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

bool emptyFolder(const fs::path& folder) { return fs::is_empty(folder); }

// The host on a private virtual display, with a temporary folder of its own to look into, and a
// system bus that cannot be reached, so no keep-awake lock can be had.
// `extra` adds to its environment.
struct VirtualHost {
    explicit VirtualHost(bool ownGroup = false, std::map<std::string, std::string> extra = {})
        : host({"--virtual-display", "--route", "127.0.0.1", "--secrets", (home.path() / "secrets").string()},
               home.path(), withOwnTemp(std::move(extra)), ownGroup) {}
    std::map<std::string, std::string> withOwnTemp(std::map<std::string, std::string> extra) const {
        extra.insert({{"DISPLAY", ""},
                      {"TMPDIR", temp().string()},
                      {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (home.path() / "no-bus").string()}});
        return extra;
    }
    fs::path temp() const { return home.path() / "tmp"; }

    testing::TempFolder home;
    bool made = fs::create_directory(temp());
    Host host;
};

TEST(VirtualDisplayEndToEnd, WithoutADisplayTheHostSaysHowToGetOne) {
    testing::TempFolder home;
    Host host({}, home.path(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_TRUE(host.process().waitFor(startsWith("There is no display to share")));
    EXPECT_TRUE(host.process().waitFor(contains("--virtual-display")));
    EXPECT_EQ(host.process().wait(), 1);
}

TEST(VirtualDisplayEndToEnd, SharesAPrivateDesktopAndEndsItOnExit) {
    if (!installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    testing::TempFolder home;
    Host host({"--virtual-display", "--route", "127.0.0.1", "--secrets", (home.path() / "secrets").string()},
              home.path(), {{"DISPLAY", ""}});
    const std::string announced = "Started a private virtual display :";
    const auto started = host.process().waitFor(startsWith(announced));
    ASSERT_TRUE(started) << host.process().transcript();
    const std::string number = started->substr(announced.size(), started->find(' ', announced.size()) - announced.size());
    ASSERT_FALSE(number.empty());
    const std::string socket = "/tmp/.X11-unix/X" + number;
    EXPECT_EQ(::access(socket.c_str(), F_OK), 0) << socket;
    // Once the server is gone its number is free for the servers of tests running beside this
    // one, so "gone" means this server's process, and no socket left that nothing listens on.
    const pid_t server = childNamed(host.process().pid(), "Xvfb");
    ASSERT_GT(server, 0);

    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();
    const auto record = home.path() / "pad.json";
    ASSERT_EQ(pair(host, *code, "Pad", "135790", record), 0) << host.process().transcript();
    auto session = device({"connect", record.string()});
    const auto snapshot = session->waitFor(startsWith(R"({"snapshot":)"));
    ASSERT_TRUE(snapshot) << session->transcript();
    EXPECT_NE(snapshot->find(R"("screens":[{)"), std::string::npos) << *snapshot;

    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
    EXPECT_NE(::kill(server, 0), 0) << "the private X server is still running";
    if (::access(socket.c_str(), F_OK) == 0) {
        EXPECT_TRUE(listening(socket)) << "the private X server left its socket";
    }
}

TEST(VirtualDisplayEndToEnd, CtrlCStopsTheHostBeforeItsDisplay) {
    if (!installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    VirtualHost run(true);
    Host& host = run.host;
    ASSERT_TRUE(host.process().waitFor(startsWith("Started a private virtual display :"))) << host.process().transcript();
    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();
    ASSERT_EQ(pair(host, *code, "Pad", "135790", run.home.path() / "pad.json"), 0) << host.process().transcript();
    auto session = device({"connect", (run.home.path() / "pad.json").string()});
    ASSERT_TRUE(session->waitFor(startsWith(R"({"snapshot":)"))) << session->transcript();
    ASSERT_FALSE(processesMentioning(run.temp().string()).empty()) << "Xvfb runs from the private folder";

    // As a terminal does: SIGINT to every process of the foreground group.
    host.process().signalGroup(SIGINT);
    EXPECT_TRUE(session->waitFor(lineIs(R"({"goodbye":{"_0":"The Mac ended this session."}})")))
        << session->transcript();
    EXPECT_TRUE(host.process().waitFor(lineIs("Stopped."))) << host.process().transcript();
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
    const auto& lines = host.process().output();
    for (const auto& line : lines) EXPECT_EQ(line.find("X11 connection broke"), std::string::npos) << line;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "! Couldn’t keep this computer awake while sharing; it may sleep when idle."), 1)
        << "the refused keep-awake lock is said once: " << host.process().transcript();
    EXPECT_TRUE(noneLeftSoon(run.temp().string())) << "Xvfb and openbox are gone";
    EXPECT_TRUE(emptyFolder(run.temp())) << "the private folder is gone";
}

// A program folder holding a stand-in for Xvfb that says it started (by making `started`) and
// takes its time before it runs the real server, as a slow machine's does.
fs::path slowXvfbFolder(const fs::path& home, const fs::path& started) {
    const fs::path folder = home / "slow-bin";
    fs::create_directory(folder);
    const fs::path script = folder / "Xvfb";
    std::ofstream(script) << "#!/bin/sh\n: > '" << started.string() << "'\n"
                          << "for i in $(seq 100); do sleep 0.1; done\n"
                          << "exec /usr/bin/Xvfb \"$@\"\n";
    fs::permissions(script, fs::perms::owner_all);
    return folder;
}

bool appearsSoon(const fs::path& file) {
    for (int turn = 0; turn < 400; ++turn) {
        if (fs::exists(file)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// Ctrl-C at any moment of start-up ends the host as it does later: it says so, exits with 0, and
// leaves no helper and no private folder behind.
TEST(VirtualDisplayEndToEnd, CtrlCDuringStartUpStopsTheHostCleanly) {
    if (!installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    for (const bool whileTheServerStarts : {true, false}) {
        SCOPED_TRACE(whileTheServerStarts ? "while Xvfb starts" : "once the display is announced");
        testing::TempFolder bin;
        const fs::path started = bin.path() / "xvfb-started";
        std::map<std::string, std::string> extra;
        if (whileTheServerStarts) {
            const char* path = std::getenv("PATH");
            extra["PATH"] = slowXvfbFolder(bin.path(), started).string() + ":" + (path ? path : "/usr/bin:/bin");
        }
        VirtualHost run(true, extra);
        Host& host = run.host;
        if (whileTheServerStarts) {
            ASSERT_TRUE(appearsSoon(started)) << host.process().transcript();
            ASSERT_FALSE(processesMentioning(run.temp().string()).empty()) << "the stand-in runs with the cookie";
        } else {
            ASSERT_TRUE(host.process().waitFor(startsWith("Started a private virtual display :")))
                << host.process().transcript();
        }
        host.process().signalGroup(SIGINT);
        EXPECT_TRUE(host.process().waitFor(lineIs("Stopped."))) << host.process().transcript();
        EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
        EXPECT_TRUE(noneLeftSoon(run.temp().string())) << "no server or window manager is left";
        EXPECT_TRUE(emptyFolder(run.temp())) << "the private folder is gone";
    }
}

TEST(VirtualDisplayEndToEnd, WhenTheXServerDiesTheSessionEndsAndNothingIsLeft) {
    if (!installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    VirtualHost run;
    Host& host = run.host;
    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();
    ASSERT_EQ(pair(host, *code, "Pad", "135790", run.home.path() / "pad.json"), 0) << host.process().transcript();
    auto session = device({"connect", (run.home.path() / "pad.json").string()});
    ASSERT_TRUE(session->waitFor(startsWith(R"({"snapshot":)"))) << session->transcript();

    // The picture runs, so the capture is using the server when it goes.
    ASSERT_TRUE(session->write(R"({"paused":{"_0":false}})" "\n"));
    ASSERT_TRUE(session->waitFor(startsWith(R"({"frame":)"))) << session->transcript();

    std::vector<pid_t> server;
    for (pid_t pid : processesMentioning(run.temp().string())) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(in, name);
        if (name == "Xvfb") server.push_back(pid);
    }
    ASSERT_EQ(server.size(), 1u);
    ::kill(server[0], SIGKILL);

    EXPECT_TRUE(session->waitFor(lineIs(R"({"goodbye":{"_0":"The Mac ended this session."}})")))
        << session->transcript();
    EXPECT_TRUE(host.process().waitFor(startsWith("! The X server of this desktop went away")))
        << host.process().transcript();
    const auto status = host.process().wait();
    ASSERT_TRUE(status) << host.process().transcript();
    EXPECT_NE(*status, 0);
    EXPECT_LT(*status, 128) << "an exit, not a crash: " << host.process().transcript();
    EXPECT_TRUE(noneLeftSoon(run.temp().string())) << "openbox is gone too";
    EXPECT_TRUE(emptyFolder(run.temp())) << "the private folder is gone";
}

}  // namespace
}  // namespace tidewell::e2e
