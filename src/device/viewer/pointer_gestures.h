#pragma once
// Mouse input over the picture turned into the protocol's pointer gestures. Hovering moves the
// host's pointer relatively (so the host reports where it went, for the drawn cursor); every
// button gesture first aims at the exact spot. A press that travels becomes down, aimed moves
// and up. A single click waits for the double-click interval so that a double click goes out
// as one `doubleClick` rather than a click followed by a double click.
#include <optional>
#include <vector>

#include "device/viewer/picture_geometry.h"
#include "core/protocol/message.h"

namespace tidewell::device {

class PointerGestures {
public:
    // `picture` is where the picture is drawn; `display` the shared display's size in pixels.
    void place(const Rect& picture, double displayWidth, double displayHeight);

    std::vector<msg::pointer> move(Point at);
    std::vector<msg::pointer> leftPress(Point at);
    std::vector<msg::pointer> leftDoublePress(Point at);
    std::vector<msg::pointer> leftRelease(Point at);
    std::vector<msg::pointer> rightRelease(Point at);
    // Wheel amounts in pixels, positive up and left, as the protocol counts them.
    std::vector<msg::pointer> scroll(double horizontal, double vertical);
    // The double-click interval passed after a click: the single click it was.
    std::vector<msg::pointer> clickTimeout();
    bool clickPending() const { return pendingClick_.has_value(); }

    // Travel in area pixels before a held button counts as a drag.
    static constexpr double dragDistance = 4;

private:
    msg::pointer aim(Point at) const;
    std::vector<msg::pointer> flushClick();

    Rect picture_;
    double displayWidth_ = 0;
    double displayHeight_ = 0;
    std::optional<Point> last_;      // the last hover position inside the picture
    std::optional<Point> pressed_;   // where the left button went down
    bool dragging_ = false;
    bool doublePress_ = false;
    std::optional<Point> pendingClick_;
};

}  // namespace tidewell::device
