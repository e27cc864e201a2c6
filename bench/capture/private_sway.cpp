/*
 * Starts a headless sway in a temporary folder of its own and draws the benchmarks' picture on its
 * single output. The constructor writes the config, forks, and returns once a Wayland socket has
 * appeared, so socket_ is set before show() can pass it to animate(). animate() counts pictures
 * through the pointer that Animation hands it. Teardown runs in the opposite order: window,
 * compositor, folder.
 */
#include "private_sway.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "linux/wlroots/support/wayland_painter.h"
#include "private_display.h"

namespace tidewell::bench {

namespace fs = std::filesystem;

namespace {

// Full-screen on the output, the picture scrolled by scrollStep each time the compositor has
// shown the previous one (at most its 60 Hz).
void animate(const std::string& socket, int width, int height, bool moving, long* drawn) {
    testing::WaylandPainter painter(socket, "HEADLESS-1");
    // The buffers and the copy below are sized from width and height, so a window of another size
    // ends the animation before a picture is drawn.
    if (!painter.configured() || painter.width() != width || painter.height() != height) return;
    const std::vector<std::uint8_t> wide = desktopPattern(width * 2, height);
    testing::Image frame{width, height, std::vector<std::uint8_t>(std::size_t(width) * 4 * std::size_t(height))};
    // Copies width pixels per row out of a picture twice as wide, so offset must stay within 0 to
    // width. At width 1920, row 1 with offset 10 starts at pixel 3850 (byte 15400) and ends before
    // pixel 5770, inside that row's 3840 to 7679.
    const auto draw = [&](int offset) {
        for (int y = 0; y < height; ++y)
            std::copy_n(&wide[(std::size_t(y) * std::size_t(width) * 2 + std::size_t(offset)) * 4], width * 4,
                        &frame.bgra[std::size_t(y) * std::size_t(width) * 4]);
        return painter.show(frame);
    };
    if (!draw(0)) return;
    if (!moving) {
        for (;;) {
            painter.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    for (long picture = 1;; ++picture) {
        if (!draw(static_cast<int>((picture * scrollStep) % width))) return;
        __atomic_add_fetch(drawn, 1, __ATOMIC_RELAXED);
    }
}

}  // namespace

PrivateSway::PrivateSway(int width, int height) : width_(width), height_(height) {
    char folder[] = "/tmp/tidewell-bench-sway.XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("no folder for sway");
    folder_ = folder;
    const fs::path run = fs::path(folder_) / "run";
    fs::create_directory(run);
    fs::permissions(run, fs::perms::owner_all);
    std::ofstream(fs::path(folder_) / "config") << "xwayland disable\ndefault_border none\noutput HEADLESS-1 resolution "
                                                << width << "x" << height << " position 0 0\n";
    // sway refuses to run as root: then it runs as nobody, in folders that user owns.
    const bool root = geteuid() == 0;
    if (root) {
        for (const auto& p : {fs::path(folder_), run, fs::path(folder_) / "config"})
            if (chown(p.c_str(), 65534, 65534) != 0) throw std::runtime_error("cannot hand the folder to nobody");
    }
    sway_ = fork();
    if (sway_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const std::string path = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        const std::string home = "HOME=" + folder_, runtime = "XDG_RUNTIME_DIR=" + run.string();
        const std::string config = folder_ + "/config", log = folder_ + "/sway.log";
        // This list replaces the inherited environment, so of the caller's variables only PATH
        // reaches sway.
        std::vector<const char*> env = {path.c_str(), home.c_str(), runtime.c_str(), "WLR_BACKENDS=headless",
                                        "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_HEADLESS_OUTPUTS=1",
                                        nullptr};
        std::freopen(log.c_str(), "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        // setpriv replaces itself with sway, so sway_ is the compositor's process id in both
        // cases.
        if (root)
            execvpe("setpriv", const_cast<char* const*>(std::vector<const char*>{
                        "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "sway", "-c", config.c_str(),
                        nullptr}.data()),
                    const_cast<char* const*>(env.data()));
        else
            execvpe("sway", const_cast<char* const*>(std::vector<const char*>{"sway", "-c", config.c_str(), nullptr}.data()),
                    const_cast<char* const*>(env.data()));
        // Reached only when exec failed. The exit makes the parent's waitpid return non-zero,
        // which ends the wait below without using up the 20 seconds.
        _exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (socket_.empty() && std::chrono::steady_clock::now() < until && waitpid(sway_, nullptr, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (const auto& entry : fs::directory_iterator(run)) {
            const std::string name = entry.path().filename().string();
            // A socket such as wayland-1 comes with a wayland-1.lock file, which cannot be
            // connected to.
            if (name.starts_with("wayland-") && !name.ends_with(".lock")) socket_ = entry.path().string();
        }
    }
    if (socket_.empty()) throw std::runtime_error("sway did not start (see " + folder_ + "/sway.log)");
}

long PrivateSway::drawn() const { return animation_.drawn(); }

PrivateSway::~PrivateSway() {
    stopAnimation();
    // The check matters because kill with -1 would signal every process the caller is allowed to
    // signal.
    if (sway_ > 0) {
        kill(sway_, SIGTERM);
        waitpid(sway_, nullptr, 0);
    }
    std::error_code ignored;
    // With an error_code, a failed removal cannot throw out of the destructor.
    fs::remove_all(folder_, ignored);
}

void PrivateSway::show(bool moving) {
    animation_.start([&](long* drawn) { animate(socket_, width_, height_, moving, drawn); });
}

void PrivateSway::stopAnimation() { animation_.stop(); }

}  // namespace tidewell::bench
