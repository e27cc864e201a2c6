/*
 * Runs an Xvfb of its own and paints a synthetic picture on it through a separate X connection.
 * startServer() learns the display number from a pipe and checks the server before the constructor
 * accepts it. show() hands animate() to the Animation member along with a counter of drawn
 * pictures. animate() paints one screenful, then either sleeps or shifts the window's content and
 * fills in the uncovered strip. The destructor stops the animation before it ends the server.
 */
#include "private_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tidewell::bench {

std::vector<std::uint8_t> desktopPattern(int width, int height) {
    std::vector<std::uint8_t> image(std::size_t(width) * 4 * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = &image[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            // The upper 12 of every 24 rows hold text, the lower 12 are the gap. In row 0, x = 0
            // gives 0 and is dark, x = 1 gives 7 and is not.
            const bool text = (y % 24) < 12 && ((x * 7 + y * 3) % 11) < 5;  // rows of "glyphs"
            // Cells of 160 x 120 pixels, one in four along each row and shifted by one cell per
            // row of cells: at 480,120 the sum is 3 + 1 = 4, so that is a block.
            const bool block = ((x / 160) + (y / 120)) % 4 == 0;
            // Blue falls with x and green with y: at width 1920, blue goes from 235 at the left
            // edge to 196 at the right.
            px[0] = static_cast<std::uint8_t>(text ? 30 : (block ? 210 : 235 - (x * 40) / width));
            px[1] = static_cast<std::uint8_t>(text ? 30 : (block ? 140 : 235 - (y * 40) / height));
            px[2] = static_cast<std::uint8_t>(text ? 30 : (block ? 60 : 230));
            px[3] = 255;
        }
    }
    return image;
}

namespace {

void animate(const std::string& display, int width, int height, bool moving, long* drawn) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    // In the order of the mask's bits, as X11 expects: background pixel first, then
    // override-redirect, which keeps a window manager from placing or framing the window.
    const std::uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, w);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, w, 0, nullptr);
    // Twice as wide as the screen, so the scroll brings in new content.
    const auto image = desktopPattern(width * 2, height);
    // Copies a range of the image's columns to the window in strips of at most 64 rows, which
    // bounds each request: 1920 columns make 491,520 bytes instead of 8,294,400 for 1080 rows at
    // once. At that height the last strip has 56 rows.
    const auto put = [&](int fromX, int toX, int columns) {
        for (int y = 0; y < height; y += 64) {
            const int rows = std::min(64, height - y);
            std::vector<std::uint8_t> strip(std::size_t(columns) * 4 * std::size_t(rows));
            for (int r = 0; r < rows; ++r)
                std::copy_n(&image[(std::size_t(y + r) * std::size_t(width * 2) + std::size_t(fromX)) * 4], columns * 4,
                            &strip[std::size_t(r) * std::size_t(columns) * 4]);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, gc, static_cast<std::uint16_t>(columns),
                          static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(toX), static_cast<std::int16_t>(y), 0,
                          screen->root_depth, static_cast<std::uint32_t>(strip.size()), strip.data());
        }
    };
    put(0, 0, width);
    // A round trip: the request flushes what is queued, and the server answers it after the
    // drawing requests sent before it.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!moving) {
        // Keeps the process and its connection open, since the server destroys the window once the
        // connection closes.
        pause();
        return;
    }
    constexpr int step = scrollStep;
    auto next = std::chrono::steady_clock::now();
    for (long frame = 0;; ++frame) {
        xcb_copy_area(c, w, w, gc, step, 0, 0, 0, static_cast<std::uint16_t>(width - step), static_cast<std::uint16_t>(height));
        // The modulus keeps all the columns read inside the image. At width 1920 and step 4 the
        // source starts at column 1920, reaches 3832 and then wraps to 0, as 3836 % 3836.
        put(static_cast<int>((width + frame * step) % (width * 2 - step)), width - step, step);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        if (xcb_connection_has_error(c)) return;
        // Counted after the round trip and the error check, so a picture the server did not answer
        // for is left out.
        __atomic_add_fetch(drawn, 1, __ATOMIC_RELAXED);
        // Advances from the previous deadline, not from the current time, so small delays do not
        // add up; after a long one, pictures follow without a pause until the schedule is met
        // again.
        next += std::chrono::microseconds(16'667);
        std::this_thread::sleep_until(next);
    }
}

}  // namespace

namespace {

// Starts Xvfb on a display it picks itself; -1 when it did not come up.
pid_t startServer(int width, int height, std::string& name) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t server = fork();
    if (server == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(pipeFds[1], 3);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, the read below returns 0 if the server dies before it
    // writes a number, instead of blocking.
    close(pipeFds[1]);
    char buffer[32] = {};
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer - 1);
    close(pipeFds[0]);
    // atoi stops at the newline, so "99\n" becomes ":99"; an empty name marks a server that
    // reported nothing.
    name = n > 0 ? ":" + std::to_string(std::atoi(buffer)) : std::string();
    // Servers of other test runs start at the same time and can collide on a display number:
    // keep this one only if it still runs and answers.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    xcb_connection_t* c = name.empty() ? nullptr : xcb_connect(name.c_str(), nullptr);
    // An answer alone could come from another server on that number, so the child must also still
    // be running, which waitpid reports as 0.
    const bool up = c && !xcb_connection_has_error(c) && waitpid(server, nullptr, WNOHANG) == 0;
    // xcb_connect returns an object even when it fails, and that has to be released too.
    if (c) xcb_disconnect(c);
    if (up) return server;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return -1;
}

}  // namespace

PrivateDisplay::PrivateDisplay(int width, int height) : width_(width), height_(height) {
    for (int attempt = 0; attempt < 5 && server_ < 0; ++attempt) server_ = startServer(width, height, name_);
    if (server_ < 0) throw std::runtime_error("Xvfb did not start");
}

long PrivateDisplay::drawn() const { return animation_.drawn(); }

PrivateDisplay::~PrivateDisplay() {
    stopAnimation();
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
}

void PrivateDisplay::show(bool moving) {
    animation_.start([&](long* drawn) { animate(name_, width_, height_, moving, drawn); });
}

void PrivateDisplay::stopAnimation() { animation_.stop(); }

}  // namespace tidewell::bench
