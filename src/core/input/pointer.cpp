// Pointer gestures. Within 75 ms of our own move the remembered target wins over the position
// the system reports, because the server may not have applied the previous move yet.
#include <algorithm>
#include <cmath>

#include "core/input/input.h"

namespace tidewell {
namespace {

constexpr double rememberedMoveSeconds = 0.075;
constexpr double scrollLimit = 2000;

// The last position inside is one less than the far edge: x 0 and width 1920 allow 0 to 1919. The
// area must not be empty, or the result would fall before its origin.
Point clampInto(Point target, const Rect& area) {
    const auto x = static_cast<double>(area.x);
    const auto y = static_cast<double>(area.y);
    target.x = std::min(std::max(target.x, x), x + static_cast<double>(area.width) - 1);
    target.y = std::min(std::max(target.y, y), y + static_cast<double>(area.height) - 1);
    return target;
}

std::int32_t scrollAmount(double pixels) {
    return static_cast<std::int32_t>(std::trunc(std::clamp(pixels, -scrollLimit, scrollLimit)));
}

}  // namespace

void Input::pointer(PointerAction action, double x, double y, std::uint32_t display) {
    // NaN would pass through the clamping below unchanged, as comparisons with it are false.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const Rect area = bounds(display);
    if (action != PointerAction::up && isEmpty(area)) return;
    const double now = platform_.loop.uptime();
    Point current = platform_.events.pointerLocation().value_or(Point{});
    // The remembered point counts just for the display it was made on; a gesture on another
    // display starts from the reported position.
    if (lastMove_ && lastMove_->display == display && now - lastMove_->time < rememberedMoveSeconds)
        current = lastMove_->point;

    auto& events = platform_.events;
    auto button = [&](MouseEventType type, Point at, int clickState) {
        const bool right = type == MouseEventType::rightDown || type == MouseEventType::rightUp;
        events.post(MouseEvent{type, at, right ? MouseButton::right : MouseButton::left, clickState});
    };

    if (action == PointerAction::up) {
        // Released where the pointer is, even off every display, so a held button never sticks.
        if (!dragging_) return;
        // Posted before the flag is cleared, at the unclamped position, since the area may be
        // empty here.
        button(MouseEventType::leftUp, current, 1);
        dragging_ = false;
        return;
    }

    // A pointer outside the chosen display acts from that display's centre, so a click or a
    // relative move lands on the display the device asked for.
    const Point base = contains(area, current) ? current : centre(area);
    auto positionAt = [&](Point target) {
        // Clamped before it is remembered, so the next relative move starts from the point
        // actually posted and overshoot at an edge doesn't build up.
        target = clampInto(target, area);
        lastMove_ = PointerMove{target, now, display};
        button(dragging_ ? MouseEventType::leftDragged : MouseEventType::moved, target, 0);
    };

    switch (action) {
    case PointerAction::move:
        positionAt({base.x + x, base.y + y});
        break;
    case PointerAction::aim:
        // x and y are fractions of the display: 0.5 on an area at x 100 and 1920 wide gives 1060,
        // while 1.0 gives 2020 and is clamped to 2019.
        positionAt({static_cast<double>(area.x) + static_cast<double>(area.width) * x,
                    static_cast<double>(area.y) + static_cast<double>(area.height) * y});
        break;
    case PointerAction::click:
        button(MouseEventType::leftDown, base, 1);
        button(MouseEventType::leftUp, base, 1);
        break;
    case PointerAction::doubleClick:
        button(MouseEventType::leftDown, base, 1);
        button(MouseEventType::leftUp, base, 1);
        // Click state 2 marks this pair as the second click of a double click.
        button(MouseEventType::leftDown, base, 2);
        button(MouseEventType::leftUp, base, 2);
        break;
    case PointerAction::secondary:
        button(MouseEventType::rightDown, base, 1);
        button(MouseEventType::rightUp, base, 1);
        break;
    case PointerAction::down:
        // A repeated down posts nothing, so a single up ends the drag.
        if (dragging_) return;
        dragging_ = true;
        button(MouseEventType::leftDown, base, 1);
        break;
    case PointerAction::scroll:
        // The vertical amount goes first, hence y before x.
        events.post(ScrollEvent{scrollAmount(y), scrollAmount(x), base});
        break;
    case PointerAction::up:
        break;
    }
}

}  // namespace tidewell
