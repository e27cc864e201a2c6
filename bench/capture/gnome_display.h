#pragma once
// A private headless GNOME desktop for one benchmark: mutter with one virtual monitor of the
// chosen size, in a D-Bus session, runtime folder and home of its own, with PipeWire and
// WirePlumber for its screen casts; and a child process whose full-screen window on that
// monitor shows the benchmarks' picture, scrolled as on X11.
#include <sys/types.h>

#include <string>
#include <vector>

#include "animation.h"

namespace tidewell::bench {

class GnomeDisplay {
public:
    GnomeDisplay(int width, int height);  // throws std::runtime_error when the desktop does not start
    ~GnomeDisplay();
    GnomeDisplay(const GnomeDisplay&) = delete;
    GnomeDisplay& operator=(const GnomeDisplay&) = delete;

    const std::string& bus() const { return bus_; }
    const std::string& runtime() const { return runtime_; }
    // The Wayland socket's full path.
    const std::string& socket() const { return socket_; }
    pid_t compositor() const { return mutter_; }
    void show(bool moving);
    long drawn() const { return animation_.drawn(); }

private:
    pid_t spawn(const std::vector<std::string>& argv, const std::string& log);
    void stop();

    int width_;
    int height_;
    std::string folder_;
    std::string runtime_;
    std::string bus_;
    std::string socket_;
    std::vector<std::string> environment_;
    std::vector<pid_t> children_;  // the bus last, ended last
    pid_t mutter_ = -1;
    Animation animation_;  // ends before the compositor (stopped first)
};

}  // namespace tidewell::bench
