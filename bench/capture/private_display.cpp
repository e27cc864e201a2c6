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
            const bool text = (y % 24) < 12 && ((x * 7 + y * 3) % 11) < 5;  // rows of "glyphs"
            const bool block = ((x / 160) + (y / 120)) % 4 == 0;
            px[0] = static_cast<std::uint8_t>(text ? 30 : (block ? 210 : 235 - (x * 40) / width));
            px[1] = static_cast<std::uint8_t>(text ? 30 : (block ? 140 : 235 - (y * 40) / height));
            px[2] = static_cast<std::uint8_t>(text ? 30 : (block ? 60 : 230));
            px[3] = 255;
        }
    }
    return image;
}

namespace {

// Video-like frames: a smooth texture panning two ways at once, a bright blob moving across
// it and grain that differs in every frame, so neither motion search nor the previous frame
// predicts it well.
std::vector<std::vector<std::uint8_t>> videoFrames(int width, int height, int count) {
    std::vector<std::vector<std::uint8_t>> frames;
    unsigned grain = 12345;
    for (int f = 0; f < count; ++f) {
        std::vector<std::uint8_t> frame(std::size_t(width) * 4 * std::size_t(height));
        const double blobX = width * (0.2 + 0.6 * f / count), blobY = height * (0.3 + 0.2 * ((f * 7) % count) / count);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                grain = grain * 1103515245u + 12345u;
                const int n = int((grain >> 16) & 15) - 8;
                const int u = x + f * 5, v = y + f * 3;
                const int base = 90 + ((u * 3 + v * 2) % 160 < 80 ? (u * 3 + v * 2) % 80 : 160 - (u * 3 + v * 2) % 160);
                const double dx = (x - blobX) / (width * 0.08 + 1), dy = (y - blobY) / (height * 0.08 + 1);
                const int blob = int(120 / (1 + dx * dx + dy * dy));
                std::uint8_t* px = &frame[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
                px[0] = static_cast<std::uint8_t>(std::clamp(base / 2 + n + blob / 3, 0, 255));
                px[1] = static_cast<std::uint8_t>(std::clamp(base + n + blob / 2, 0, 255));
                px[2] = static_cast<std::uint8_t>(std::clamp(base + 40 + n + blob, 0, 255));
                px[3] = 255;
            }
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

void animate(const std::string& display, int width, int height, Content content, long* drawn) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, w);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, w, 0, nullptr);
    // Twice as wide and twice as tall as the screen, so a scroll either way brings in new content.
    const int patternWidth = width * 2, patternHeight = height * 2;
    const auto image = desktopPattern(patternWidth, patternHeight);
    std::vector<std::uint8_t> strip;
    // `columns` x `rows` of `source` (rows `sourceWidth` pixels long) from (fromX, fromY) to (toX, toY).
    const auto putFrom = [&](const std::vector<std::uint8_t>& source, int sourceWidth, int fromX, int fromY, int toX,
                             int toY, int columns, int rows) {
        for (int y = 0; y < rows; y += 64) {
            const int band = std::min(64, rows - y);
            strip.resize(std::size_t(columns) * 4 * std::size_t(band));
            for (int r = 0; r < band; ++r)
                std::copy_n(&source[(std::size_t(fromY + y + r) * std::size_t(sourceWidth) + std::size_t(fromX)) * 4],
                            columns * 4, &strip[std::size_t(r) * std::size_t(columns) * 4]);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, gc, static_cast<std::uint16_t>(columns),
                          static_cast<std::uint16_t>(band), static_cast<std::int16_t>(toX),
                          static_cast<std::int16_t>(toY + y), 0, screen->root_depth,
                          static_cast<std::uint32_t>(strip.size()), strip.data());
        }
    };
    putFrom(image, patternWidth, 0, 0, 0, 0, width, height);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (content == Content::still) {
        pause();
        return;
    }
    // The small video: a 480x270 player on the page, a third of the way down.
    const int playerWidth = std::min(480, width), playerHeight = std::min(270, height);
    const int playerX = (width - playerWidth) / 2, playerY = height / 3;
    std::vector<std::vector<std::uint8_t>> frames;
    if (content == Content::video) frames = videoFrames(width, height, 12);
    if (content == Content::smallVideo) frames = videoFrames(playerWidth, playerHeight, 12);
    // Scrolls run at 60 pictures a second, videos at 30, as they usually are.
    const bool isVideo = content == Content::video || content == Content::smallVideo;
    const auto interval = std::chrono::microseconds(isVideo ? 33'333 : 16'667);
    constexpr int step = scrollStep;
    auto next = std::chrono::steady_clock::now();
    for (long frame = 0;; ++frame) {
        switch (content) {
            case Content::sideways:
                xcb_copy_area(c, w, w, gc, step, 0, 0, 0, static_cast<std::uint16_t>(width - step),
                              static_cast<std::uint16_t>(height));
                putFrom(image, patternWidth, static_cast<int>((width + frame * step) % (patternWidth - step)), 0,
                        width - step, 0, step, height);
                break;
            case Content::document:
                xcb_copy_area(c, w, w, gc, 0, step, 0, 0, static_cast<std::uint16_t>(width),
                              static_cast<std::uint16_t>(height - step));
                putFrom(image, patternWidth, 0, static_cast<int>((height + frame * step) % (patternHeight - step)), 0,
                        height - step, width, step);
                break;
            case Content::video:
                putFrom(frames[std::size_t(frame) % frames.size()], width, 0, 0, 0, 0, width, height);
                break;
            case Content::smallVideo:
                putFrom(frames[std::size_t(frame) % frames.size()], playerWidth, 0, 0, playerX, playerY, playerWidth,
                        playerHeight);
                break;
            case Content::still:
                break;
        }
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        if (xcb_connection_has_error(c)) return;
        __atomic_add_fetch(drawn, 1, __ATOMIC_RELAXED);
        next += interval;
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
    close(pipeFds[1]);
    char buffer[32] = {};
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer - 1);
    close(pipeFds[0]);
    name = n > 0 ? ":" + std::to_string(std::atoi(buffer)) : std::string();
    // Servers of other test runs start at the same time and can collide on a display number:
    // keep this one only if it still runs and answers.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    xcb_connection_t* c = name.empty() ? nullptr : xcb_connect(name.c_str(), nullptr);
    const bool up = c && !xcb_connection_has_error(c) && waitpid(server, nullptr, WNOHANG) == 0;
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

void PrivateDisplay::show(Content content) {
    animation_.start([&](long* drawn) { animate(name_, width_, height_, content, drawn); });
    // A video's frames take a while to make before the first one lands.
    if (content == Content::video) std::this_thread::sleep_for(std::chrono::seconds(1));
}

void PrivateDisplay::stopAnimation() { animation_.stop(); }

}  // namespace tidewell::bench
