#pragma once
// A small Wayland client of the tests' own: one full-screen window on a named output of the test
// compositor, filled with a known picture through wl_shm, so that what a capture reads can be
// compared with what was drawn; it also counts the pointer buttons and keys pressed on it, so
// that what reached it can be told from what did not. Used from one thread.
#include <memory>
#include <string>

#include "decoding/decoding.h"

namespace tidewell::testing {

class WaylandPainter {
public:
    enum class Placement { fullScreen, tiled };
    // Connects to `socket` and asks for a full-screen window on the output `outputName` (or,
    // tiled, a window wherever sway tiles it: on the focused output); ok() tells whether the
    // compositor answered.
    WaylandPainter(const std::string& socket, const std::string& outputName,
                   Placement placement = Placement::fullScreen);
    ~WaylandPainter();
    WaylandPainter(const WaylandPainter&) = delete;
    WaylandPainter& operator=(const WaylandPainter&) = delete;

    bool ok() const;
    // Waits (up to `seconds`) for the window's size; 0x0 until then.
    bool configured(double seconds = 10);
    int width() const;
    int height() const;
    // Shows `picture` (of the window's size) and waits until the compositor has presented it.
    bool show(const Image& picture, double seconds = 10);
    // Handles what the compositor sent meanwhile (its pings, pointer events), without waiting.
    void pump();
    // Since the window opened: the pointer came over it; buttons pressed on it; keys pressed
    // while it had the keyboard focus.
    bool pointerEntered() const;
    // Waits until everything the compositor sent before now has been handled.
    bool settle();
    int presses() const;
    int keyPresses() const;

    struct State;  // the connection and the window, defined with the painter

private:
    std::unique_ptr<State> state_;
};

// A picture of solid blocks in distinct colours, 4 across and 3 down, with a gradient band along
// the top: any shift, flip, scaling or wrong output shows against it.
Image blockPicture(int width, int height, int seed);

}  // namespace tidewell::testing
