/*
 * Keeps the state of one mouse and turns each event into the list of gestures to send, in order.
 * Without a button, moves are relative to the last hover position; with the left button down, they
 * stay silent until they become a drag. A click is stored at release and goes out on the timeout
 * or before the next press, right click or scroll, unless a double press absorbs it.
 */
#include "device/viewer/pointer_gestures.h"

#include <cmath>

namespace tidewell::device {

namespace {
msg::pointer gesture(PointerAction action, double x = 0, double y = 0) { return {action, x, y}; }
}  // namespace

void PointerGestures::place(const Rect& picture, double displayWidth, double displayHeight) {
    // Placed again as it was (every snapshot says the display's size): the hover goes on.
    if (picture == picture_ && displayWidth == displayWidth_ && displayHeight == displayHeight_) return;
    picture_ = picture;
    displayWidth_ = displayWidth;
    displayHeight_ = displayHeight;
    last_.reset();  // relative moves restart from an aimed position
}

// Clamping lets a drag beyond the picture follow its edge.
msg::pointer PointerGestures::aim(Point at) const {
    const Point fraction = clampedFractionIn(picture_, at);
    return gesture(PointerAction::aim, fraction.x, fraction.y);
}

// The click carries no position, so the aim must come before it. Clearing the stored click keeps
// it from being sent twice.
std::vector<msg::pointer> PointerGestures::flushClick() {
    std::vector<msg::pointer> out;
    if (pendingClick_) {
        out.push_back(aim(*pendingClick_));
        out.push_back(gesture(PointerAction::click));
        pendingClick_.reset();
    }
    return out;
}

std::vector<msg::pointer> PointerGestures::move(Point at) {
    std::vector<msg::pointer> out;
    if (pressed_) {
        const double travel = std::hypot(at.x - pressed_->x, at.y - pressed_->y);
        // From a press at (100, 100), a move to (102, 102) travels about 2.8 and sends nothing. A
        // move to (103, 104) travels 5, so it sends an aim at the press point, down, then an aim
        // at the new point. A held double press never starts a drag.
        if (!dragging_ && !doublePress_ && travel >= dragDistance) {
            dragging_ = true;
            out.push_back(aim(*pressed_));
            out.push_back(gesture(PointerAction::down));
        }
        if (dragging_) out.push_back(aim(at));
        return out;
    }
    if (!fractionIn(picture_, at)) {
        // Forgetting the position makes the pointer aim when it comes back in, instead of sending
        // the jump as one relative move.
        last_.reset();
        return out;
    }
    if (!last_ || picture_.width <= 0 || picture_.height <= 0) {
        out.push_back(aim(at));
    } else {
        // Area pixels are scaled to display pixels: with a display 1920 wide shown 960 wide, a
        // move of 3 sends 6.
        const double dx = (at.x - last_->x) * displayWidth_ / picture_.width;
        const double dy = (at.y - last_->y) * displayHeight_ / picture_.height;
        if (dx != 0 || dy != 0) out.push_back(gesture(PointerAction::move, dx, dy));
    }
    last_ = at;
    return out;
}

std::vector<msg::pointer> PointerGestures::leftPress(Point at) {
    auto out = flushClick();
    pressed_ = at;
    dragging_ = false;
    doublePress_ = false;
    return out;
}

std::vector<msg::pointer> PointerGestures::leftDoublePress(Point at) {
    std::vector<msg::pointer> out;
    pressed_ = at;
    dragging_ = false;
    if (pendingClick_) {
        // The first click is discarded unsent, because the doubleClick sent at release stands for
        // both.
        pendingClick_.reset();
        doublePress_ = true;
    } else {
        out = leftPress(at);  // the first click already went out: this one stands alone
    }
    return out;
}

std::vector<msg::pointer> PointerGestures::leftRelease(Point at) {
    std::vector<msg::pointer> out;
    // A release whose press was not seen here sends nothing.
    if (!pressed_) return out;
    if (dragging_) {
        out.push_back(aim(at));
        out.push_back(gesture(PointerAction::up));
    } else if (doublePress_) {
        // The aim is at the press point, so small travel during the second press does not shift
        // it.
        out.push_back(aim(*pressed_));
        out.push_back(gesture(PointerAction::doubleClick));
    } else {
        pendingClick_ = *pressed_;
    }
    pressed_.reset();
    dragging_ = false;
    doublePress_ = false;
    // The next hover aims afresh rather than counting from a position held before the button
    // gesture.
    last_.reset();
    return out;
}

std::vector<msg::pointer> PointerGestures::rightRelease(Point at) {
    auto out = flushClick();
    out.push_back(aim(at));
    out.push_back(gesture(PointerAction::secondary));
    last_.reset();
    return out;
}

std::vector<msg::pointer> PointerGestures::scroll(double horizontal, double vertical) {
    auto out = flushClick();
    // A zero scroll sends no scroll gesture, but a waiting click has still gone out.
    if (horizontal != 0 || vertical != 0) out.push_back(gesture(PointerAction::scroll, horizontal, vertical));
    return out;
}

std::vector<msg::pointer> PointerGestures::clickTimeout() { return flushClick(); }

}  // namespace tidewell::device
