#pragma once
// A private headless sway with one output of a chosen size for one benchmark, and a child
// process whose full-screen window shows the benchmarks' picture, scrolled as on X11.
#include <sys/types.h>

#include <string>

#include "animation.h"
#include "linux/wlroots/support/private_sway.h"

namespace tidewell::bench {

class SwayDisplay {
public:
    SwayDisplay(int width, int height);  // throws std::runtime_error when sway does not start

    const std::string& socket() const { return sway_.socket(); }
    pid_t compositor() const { return sway_.compositor(); }
    void show(bool moving);
    long drawn() const { return animation_.drawn(); }

private:
    testing::PrivateSway sway_;
    int width_;
    int height_;
    Animation animation_;  // ends before the compositor
};

}  // namespace tidewell::bench
