#include "linux/input/xtest_poster.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tidewell::x11 {
namespace {

std::int16_t coordinate(double value) {
    return static_cast<std::int16_t>(std::clamp<long>(std::lround(value), INT16_MIN, INT16_MAX));
}

struct ModifierKey {
    std::uint64_t flag;
    Keysym keysym;
};
constexpr std::array<ModifierKey, 4> modifierKeys = {{{eventFlag::command, XK_Control_L},
                                                      {eventFlag::shift, XK_Shift_L},
                                                      {eventFlag::alternate, XK_Alt_L},
                                                      {eventFlag::control, XK_Super_L}}};

Keysym mediaKeysym(MediaKey key) {
    switch (key) {
    case MediaKey::soundUp: return XF86XK_AudioRaiseVolume;
    case MediaKey::soundDown: return XF86XK_AudioLowerVolume;
    case MediaKey::mute: return XF86XK_AudioMute;
    case MediaKey::play: return XF86XK_AudioPlay;
    case MediaKey::next: return XF86XK_AudioNext;
    case MediaKey::previous: return XF86XK_AudioPrev;
    }
    return XF86XK_AudioPlay;
}

}  // namespace

XTestPoster::XTestPoster(std::shared_ptr<XConnection> connection, Loop& loop)
    : connection_(std::move(connection)), keyboard_(connection_, loop) {}

std::optional<Point> XTestPoster::pointerLocation() {
    auto cookie = xcb_query_pointer(connection_->get(), connection_->root());
    Reply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(connection_->get(), cookie, nullptr));
    if (!reply) return std::nullopt;
    return Point{static_cast<double>(reply->root_x), static_cast<double>(reply->root_y)};
}

void XTestPoster::moveTo(Point location) {
    xcb_test_fake_input(connection_->get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, connection_->root(),
                        coordinate(location.x), coordinate(location.y), 0);
}

void XTestPoster::click(std::uint8_t button, bool down) {
    xcb_test_fake_input(connection_->get(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

// Button events go where they say, as on the device's platform. X has no click count: a
// client counts a second press soon after the first as a double click, which is why the
// second pair of a double click is posted straight after the first.
void XTestPoster::post(const MouseEvent& event) {
    moveTo(event.location);
    switch (event.type) {
    case MouseEventType::leftDown: click(1, true); break;
    case MouseEventType::leftUp: click(1, false); break;
    case MouseEventType::rightDown: click(3, true); break;
    case MouseEventType::rightUp: click(3, false); break;
    case MouseEventType::moved:
    case MouseEventType::leftDragged: break;
    }
    xcb_flush(connection_->get());
}

void XTestPoster::post(const ScrollEvent& event) {
    moveTo(event.location);
    auto turn = [&](int steps, std::uint8_t positive, std::uint8_t negative) {
        const std::uint8_t button = steps > 0 ? positive : negative;
        for (int i = 0; i < std::abs(steps); ++i) {
            click(button, true);
            click(button, false);
        }
    };
    // Positive amounts scroll up and left: buttons 4 and 6.
    turn(vertical_.steps(event.vertical), 4, 5);
    turn(horizontal_.steps(event.horizontal), 6, 7);
    xcb_flush(connection_->get());
}

void XTestPoster::modifiers(std::uint64_t flags, bool down) {
    auto press = [&](const ModifierKey& modifier) {
        if (!(flags & modifier.flag)) return;
        if (auto code = keyboard_.unshiftedKey(modifier.keysym)) keyboard_.press(*code, down);
    };
    if (down) {
        std::for_each(modifierKeys.begin(), modifierKeys.end(), press);
    } else {
        std::for_each(modifierKeys.rbegin(), modifierKeys.rend(), press);
    }
}

void XTestPoster::post(const KeyEvent& event) {
    if (!event.text.empty()) {
        // The whole text is typed on the down event; its up event has nothing left to do.
        if (event.down) typeText(event.text);
        xcb_flush(connection_->get());
        return;
    }
    auto keysym = keysymForKey(event.code);
    auto code = keysym ? keyboard_.unshiftedKey(*keysym) : std::nullopt;
    if (event.down) modifiers(event.flags, true);
    if (code) keyboard_.press(*code, event.down);
    if (!event.down) modifiers(event.flags, false);
    xcb_flush(connection_->get());
}

void XTestPoster::typeText(const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t character = text[i];
        if (character >= 0xD800 && character < 0xDC00 && i + 1 < text.size()) {
            const char32_t low = text[i + 1];
            if (low >= 0xDC00 && low < 0xE000) {
                character = 0x10000 + ((character - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (auto keysym = keysymForCharacter(character)) keyboard_.type(*keysym);
    }
}

void XTestPoster::postMedia(MediaKey key, bool down) {
    if (auto code = keyboard_.unshiftedKey(mediaKeysym(key))) keyboard_.press(*code, down);
    xcb_flush(connection_->get());
}

}  // namespace tidewell::x11
