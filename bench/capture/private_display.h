#pragma once
// A private Xvfb of a chosen size for one benchmark, and a child process that keeps its screen
// moving (the whole picture scrolls sideways at 60 Hz, like a page being scrolled).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "animation.h"

namespace tidewell::bench {

// The desktop-like picture every capture benchmark shows: rows of "glyphs" over blocks and a
// gradient, BGRA. The moving case scrolls a picture twice the screen's width sideways.
std::vector<std::uint8_t> desktopPattern(int width, int height);
// Pixels the moving case scrolls by per picture, 60 pictures a second.
inline constexpr int scrollStep = 4;

class PrivateDisplay {
public:
    PrivateDisplay(int width, int height);  // throws std::runtime_error when Xvfb does not start
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    const std::string& name() const { return name_; }
    pid_t server() const { return server_; }

    // Shows a still desktop-like picture; with `moving`, scrolls it until stopAnimation().
    void show(bool moving);
    void stopAnimation();
    // Pictures the animation has drawn so far (it can fall below 60 per second on a busy
    // machine; a capture that only sends changed pictures cannot send more).
    long drawn() const;

private:
    pid_t server_ = -1;
    Animation animation_;
    std::string name_;
    int width_;
    int height_;
};

}  // namespace tidewell::bench
