#pragma once
// A private headless sway (wlroots) with one output of a chosen size for one benchmark, and a
// child process whose full-screen window shows the benchmarks' picture, scrolled as on X11.
#include <sys/types.h>

#include <string>

#include "animation.h"

namespace tidewell::bench {

class PrivateSway {
public:
    PrivateSway(int width, int height);  // throws std::runtime_error when sway does not start
    ~PrivateSway();
    PrivateSway(const PrivateSway&) = delete;
    PrivateSway& operator=(const PrivateSway&) = delete;

    // The Wayland socket's full path.
    const std::string& socket() const { return socket_; }
    pid_t compositor() const { return sway_; }

    void show(bool moving);
    void stopAnimation();
    long drawn() const;

private:
    pid_t sway_ = -1;
    Animation animation_;
    std::string folder_;
    std::string socket_;
    int width_;
    int height_;
};

}  // namespace tidewell::bench
