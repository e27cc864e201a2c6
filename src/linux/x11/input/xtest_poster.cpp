#include "linux/x11/input/xtest_poster.h"

#include <xcb/xtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace tidewell::x11 {
namespace {

std::int16_t coordinate(double value) {
    return static_cast<std::int16_t>(std::clamp<long>(std::lround(value), INT16_MIN, INT16_MAX));
}

void moveTo(XConnection& x, Point location) {
    xcb_test_fake_input(x.get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x.root(), coordinate(location.x),
                        coordinate(location.y), 0);
}

void click(XConnection& x, std::uint8_t button, bool down) {
    xcb_test_fake_input(x.get(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE,
                        0, 0, 0);
}

void modifiers(XKeyboard& keyboard, std::uint64_t flags, bool down) {
    common::forModifiers(flags, down, [&](common::Keysym keysym) {
        if (auto code = keyboard.unshiftedKey(keysym)) keyboard.press(*code, down);
    });
}

void typeText(KeyboardThread::Session& session, const std::u16string& text) {
    for (common::Keysym keysym : common::keysymsForText(text)) {
        if (session.stopping()) break;
        session.keyboard.type(keysym);
    }
}

}  // namespace

XTestPoster::XTestPoster(std::shared_ptr<XConnection> connection)
    : connection_(std::move(connection)), keyboard_(KeyboardThread::start(connection_->displayName())) {}

std::optional<Point> XTestPoster::pointerLocation() {
    auto cookie = xcb_query_pointer(connection_->get(), connection_->root());
    Reply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(connection_->get(), cookie, nullptr));
    if (!reply) return std::nullopt;
    return Point{static_cast<double>(reply->root_x), static_cast<double>(reply->root_y)};
}

bool XTestPoster::typing() { return keyboard_ && keyboard_->busy(); }

void XTestPoster::pointer(PointerSteps steps) {
    if (typing()) {
        keyboard_->post([steps = std::move(steps)](KeyboardThread::Session& session) { steps(session.x); });
        return;
    }
    steps(*connection_);
    xcb_flush(connection_->get());
}

bool XTestPoster::keyboard(KeyboardThread::Job job) { return keyboard_ && keyboard_->post(std::move(job)); }

// Button events go where they say, as on the device's platform. X has no click count: a
// client counts a second press soon after the first as a double click, which is why the
// second pair of a double click is posted straight after the first.
void XTestPoster::post(const MouseEvent& event) {
    pointer([event](XConnection& x) {
        moveTo(x, event.location);
        switch (event.type) {
        case MouseEventType::leftDown: click(x, 1, true); break;
        case MouseEventType::leftUp: click(x, 1, false); break;
        case MouseEventType::rightDown: click(x, 3, true); break;
        case MouseEventType::rightUp: click(x, 3, false); break;
        case MouseEventType::moved:
        case MouseEventType::leftDragged: break;
        }
    });
}

void XTestPoster::post(const ScrollEvent& event) {
    // Positive amounts scroll up and left: buttons 4 and 6.
    const int vertical = vertical_.steps(event.vertical);
    const int horizontal = horizontal_.steps(event.horizontal);
    pointer([vertical, horizontal, location = event.location](XConnection& x) {
        moveTo(x, location);
        auto turn = [&](int steps, std::uint8_t positive, std::uint8_t negative) {
            const std::uint8_t button = steps > 0 ? positive : negative;
            for (int i = 0; i < std::abs(steps); ++i) {
                click(x, button, true);
                click(x, button, false);
            }
        };
        turn(vertical, 4, 5);
        turn(horizontal, 6, 7);
    });
}

void XTestPoster::post(const KeyEvent& event) {
    if (!event.text.empty()) {
        // The whole text is typed on the down event; its up event has nothing left to do.
        if (!event.down || !keyboard_) return;
        const std::size_t size = event.text.size();
        if (textWaiting_ + size > maxTextWaiting) return;
        textWaiting_ += size;
        const bool queued = keyboard([text = event.text, waiting = &textWaiting_](KeyboardThread::Session& s) {
            typeText(s, text);
            *waiting -= text.size();
        });
        if (!queued) textWaiting_ -= size;
        return;
    }
    auto keysym = common::keysymForKey(event.code);
    keyboard([keysym, event](KeyboardThread::Session& s) {
        auto code = keysym ? s.keyboard.unshiftedKey(*keysym) : std::nullopt;
        if (event.down) modifiers(s.keyboard, event.flags, true);
        if (code) s.keyboard.press(*code, event.down);
        if (!event.down) modifiers(s.keyboard, event.flags, false);
    });
}

void XTestPoster::postMedia(MediaKey key, bool down) {
    keyboard([key, down](KeyboardThread::Session& s) {
        if (auto code = s.keyboard.unshiftedKey(common::mediaKeysym(key))) s.keyboard.press(*code, down);
    });
}

}  // namespace tidewell::x11
