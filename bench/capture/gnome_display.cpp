/*
 * Brings the desktop up inside the constructor: a temporary folder first, then the session bus,
 * PipeWire, WirePlumber and mutter. Each process id goes to the front of children_, so stop() ends
 * them in the reverse of their start order, after the animation. When a step fails, the
 * constructor calls stop() and rethrows; the destructor does not run then, so the folder stays
 * with the logs that the error messages point to. After a normal start, the destructor removes the
 * folder.
 */
#include "gnome_display.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

#include "wayland_scroll.h"

namespace tidewell::bench {

namespace fs = std::filesystem;

namespace {

constexpr const char* waylandName = "tidewell-bench-gnome";

// Polls ready() every 100 ms until it holds or the time is up. The deadline is checked between
// calls, so a slow ready() can stretch the wait beyond it.
bool waitFor(double seconds, const std::function<bool()>& ready) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Quotes s as one word for the shell. A single quote cannot stand inside single quotes, so it
// closes them, adds an escaped quote and opens them again: a'b becomes 'a'\''b'.
std::string shellWord(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

GnomeDisplay::GnomeDisplay(int width, int height) : width_(width), height_(height) {
    // A writable array, because mkdtemp fills in the X characters in place.
    char folder[] = "/tmp/tidewell-bench-gnome.XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("no folder for mutter");
    folder_ = folder;
    runtime_ = folder_ + "/run";
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all);
    fs::create_directories(folder_ + "/home");
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    // The order matters: the bus command below picks PATH and XDG_RUNTIME_DIR by their indices, 0
    // and 2.
    environment_ = {"PATH=" + path, "HOME=" + folder_ + "/home", "XDG_RUNTIME_DIR=" + runtime_,
                    "XDG_CONFIG_HOME=" + folder_ + "/home/.config", "XDG_DATA_HOME=" + folder_ + "/home/.local/share",
                    "XDG_CACHE_HOME=" + folder_ + "/home/.cache", "XDG_SESSION_TYPE=wayland",
                    "XDG_CURRENT_DESKTOP=GNOME"};
    try {
        // The bus forks itself away: its address and process come back on its output.
        const std::string command = "env -i " + shellWord(environment_[0]) + " " + shellWord(environment_[2]) +
                                    " dbus-daemon --session --fork --print-address=1 --print-pid=1";
        std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
        char line[512] = {};
        pid_t busPid = -1;
        // The first line is the address, the second the process id; the address loses its newline
        // so that it can go into an environment entry.
        if (out && std::fgets(line, sizeof line, out.get())) {
            bus_ = line;
            while (!bus_.empty() && bus_.back() == '\n') bus_.pop_back();
            if (std::fgets(line, sizeof line, out.get())) busPid = std::atoi(line);
        }
        if (bus_.empty() || busPid <= 0) throw std::runtime_error("the D-Bus session did not start");
        children_.push_back(busPid);
        // Added before the first spawn(), so PipeWire, WirePlumber and mutter all find this bus.
        environment_.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_);

        children_.insert(children_.begin(), spawn({"pipewire"}, "pipewire.log"));
        // WirePlumber is a client of PipeWire, so the socket has to exist before it starts.
        if (!waitFor(10, [&] { return fs::exists(runtime_ + "/pipewire-0"); }))
            throw std::runtime_error("PipeWire did not start (see " + folder_ + "/pipewire.log)");
        children_.insert(children_.begin(), spawn({"wireplumber"}, "wireplumber.log"));
        mutter_ = spawn({"mutter", "--headless", "--wayland", "--no-x11", "--wayland-display", waylandName,
                         "--virtual-monitor", std::to_string(width) + "x" + std::to_string(height)},
                        "mutter.log");
        children_.insert(children_.begin(), mutter_);
        socket_ = runtime_ + "/" + waylandName;
        // The Wayland socket alone does not show that the screen-cast service answers on the bus,
        // so the constructor waits for both. This command runs in the benchmark's own environment,
        // with just the bus address replaced.
        const std::string introspect = "DBUS_SESSION_BUS_ADDRESS=" + shellWord(bus_) +
                                       " gdbus introspect --session --dest org.gnome.Mutter.ScreenCast"
                                       " --object-path /org/gnome/Mutter/ScreenCast >/dev/null 2>&1";
        if (!waitFor(20, [&] { return fs::exists(socket_); }) ||
            !waitFor(20, [&] { return std::system(introspect.c_str()) == 0; }))
            throw std::runtime_error("mutter did not start (see " + folder_ + "/mutter.log)");
    } catch (...) {
        stop();
        throw;
    }
}

GnomeDisplay::~GnomeDisplay() {
    stop();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

pid_t GnomeDisplay::spawn(const std::vector<std::string>& argv, const std::string& log) {
    const std::string logPath = folder_ + "/" + log;
    // Both arrays borrow the strings of argv and environment_ and end in a null pointer, as
    // execvpe requires.
    std::vector<const char*> args, env;
    for (const auto& a : argv) args.push_back(a.c_str());
    args.push_back(nullptr);
    for (const auto& e : environment_) env.push_back(e.c_str());
    env.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Has the kernel end the child if its parent dies without reaching stop(); the setting
        // outlasts the exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        std::freopen(logPath.c_str(), "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        execvpe(args[0], const_cast<char* const*>(args.data()), const_cast<char* const*>(env.data()));
        // Reached when the exec fails. The caller has a process id all the same, so a missing
        // pipewire shows up as the 10-second wait running out.
        _exit(127);
    }
    if (pid < 0) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

void GnomeDisplay::show(bool moving) {
    animation_.start([&](long* drawn) { scrollOnWayland(socket_, "Meta-0", width_, height_, moving, drawn); });
}

void GnomeDisplay::stop() {
    animation_.stop();
    for (const pid_t pid : children_) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);  // the bus is not our child: nothing to reap there
    }
    // Emptied so that another call does not signal process ids that may since belong to other
    // processes.
    children_.clear();
    mutter_ = -1;
}

}  // namespace tidewell::bench
