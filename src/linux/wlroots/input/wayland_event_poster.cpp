#include "linux/wlroots/input/wayland_event_poster.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "linux/wlroots/input/event_time.h"
#include "linux/wlroots/input/evdev_button.h"
#include "linux/wlroots/input/input_globals.h"
#include "linux/wlroots/input/main_loop_connection.h"
#include "virtual-keyboard-unstable-v1-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

namespace tidewell::wlroots {
namespace {

std::vector<Keysym> mediaKeysyms() {
    std::vector<Keysym> keysyms;
    for (MediaKey key : {MediaKey::soundUp, MediaKey::soundDown, MediaKey::mute, MediaKey::play, MediaKey::next,
                         MediaKey::previous})
        keysyms.push_back(common::mediaKeysym(key));
    return keysyms;
}

}  // namespace

WaylandEventPoster::WaylandEventPoster(MainLoopConnection& connection, const InputGlobals& globals, Layout layout)
    : connection_(connection),
      layout_(std::move(layout)),
      keymap_(mediaKeysyms()),
      steps_(connection, [this] {
          if (keyboard_) keyboard_->restoreModifiers();
      }) {
    if (globals.pointers)
        pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers, globals.seat);
    if (globals.keyboards && globals.seat && keymap_.compiled())
        keyboard_ = std::make_unique<VirtualKeyboard>(globals.keyboards, globals.seat, keymap_);
    connection_.flush();
}

WaylandEventPoster::~WaylandEventPoster() {
    keyboard_.reset();
    if (pointer_) zwlr_virtual_pointer_v1_destroy(pointer_);
    connection_.flush();
}

// Absolute motion spans the bounding box of the layout; the compositor places the pointer at
// the same fraction of its own layout, which is the same box.
void WaylandEventPoster::moveTo(Point location) {
    location_ = location;
    const auto displays = layout_ ? layout_() : std::vector<Rect>{};
    if (!pointer_ || displays.empty()) return;
    std::int64_t left = displays.front().x, top = displays.front().y;
    std::int64_t right = left + displays.front().width, bottom = top + displays.front().height;
    for (const auto& d : displays) {
        left = std::min(left, d.x);
        top = std::min(top, d.y);
        right = std::max(right, d.x + d.width);
        bottom = std::max(bottom, d.y + d.height);
    }
    if (right <= left || bottom <= top) return;
    const auto width = static_cast<std::uint32_t>(right - left);
    const auto height = static_cast<std::uint32_t>(bottom - top);
    auto along = [](double value, std::int64_t origin, std::uint32_t extent) {
        const long offset = std::lround(value - static_cast<double>(origin));
        return static_cast<std::uint32_t>(std::clamp<long>(offset, 0, static_cast<long>(extent) - 1));
    };
    queue([this, x = along(location.x, left, width), y = along(location.y, top, height), width, height] {
        zwlr_virtual_pointer_v1_motion_absolute(pointer_, eventTimeNow(), x, y, width, height);
        zwlr_virtual_pointer_v1_frame(pointer_);
    });
}

void WaylandEventPoster::post(const MouseEvent& event) {
    moveTo(event.location);
    const auto button = evdevButton(event.type);
    if (button && pointer_) {
        queue([this, code = button->code, down = button->down] {
            zwlr_virtual_pointer_v1_button(pointer_, eventTimeNow(), code,
                                           down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer_);
        });
    }
    start();
}

// Wayland's axes grow downward and rightward, the device's upward and leftward. Each scroll is
// smooth (its pixels) and, once the pixels add up to wheel steps, discrete as well, for the
// programs that only count steps.
void WaylandEventPoster::post(const ScrollEvent& event) {
    moveTo(event.location);
    if (!pointer_ || (event.vertical == 0 && event.horizontal == 0)) return start();
    const int vertical = vertical_.steps(event.vertical);
    const int horizontal = horizontal_.steps(event.horizontal);
    queue([this, event, vertical, horizontal] {
        const std::uint32_t time = eventTimeNow();
        zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
        auto axis = [&](std::uint32_t which, std::int32_t pixels, int steps) {
            if (pixels == 0) return;
            const wl_fixed_t value = wl_fixed_from_int(-pixels);
            if (steps != 0) {
                zwlr_virtual_pointer_v1_axis_discrete(pointer_, time, which, value, -steps);
            } else {
                zwlr_virtual_pointer_v1_axis(pointer_, time, which, value);
            }
        };
        axis(WL_POINTER_AXIS_VERTICAL_SCROLL, event.vertical, vertical);
        axis(WL_POINTER_AXIS_HORIZONTAL_SCROLL, event.horizontal, horizontal);
        zwlr_virtual_pointer_v1_frame(pointer_);
    });
    start();
}

void WaylandEventPoster::modifiers(std::uint64_t flags, bool down) {
    common::forModifiers(flags, down, [&](Keysym keysym) {
        if (auto code = keymap_.keyFor(keysym)) keyboard_->key(*code, down);
    });
}

void WaylandEventPoster::post(const KeyEvent& event) {
    if (!keyboard_) return;
    if (!event.text.empty()) {
        // The whole text is typed on the down event; its up event has nothing left to do.
        if (event.down) typeText(event.text);
        return;
    }
    queue([this, event] {
        const auto code = keymap_.keyForDevice(event.code);
        if (event.down) modifiers(event.flags, true);
        if (code) keyboard_->key(*code, event.down);
        if (!event.down) modifiers(event.flags, false);
    });
    start();
}

// One step per character. Characters without a key get one before they are typed, as many at
// once as the keymap has room for, so the keymap is uploaded again only when it must grow.
void WaylandEventPoster::typeText(const std::u16string& text) {
    auto symbols = std::make_shared<const std::vector<Keysym>>(common::keysymsForText(text));
    if (steps_.queued() + symbols->size() > maxQueued) return;
    auto ready = std::make_shared<std::size_t>(0);  // the end of the run that has keys
    for (std::size_t i = 0; i < symbols->size(); ++i) {
        queue([this, symbols, ready, i] {
            if (i >= *ready) {
                bool changed = false;
                *ready = keymap_.prepare(*symbols, i, changed);
                if (changed) keyboard_->upload();
            }
            if (auto stroke = keymap_.strokeFor((*symbols)[i])) keyboard_->type(*stroke);
        });
    }
    start();
}

void WaylandEventPoster::postMedia(MediaKey key, bool down) {
    if (!keyboard_) return;
    queue([this, key, down] {
        if (auto code = keymap_.keyFor(common::mediaKeysym(key))) keyboard_->key(*code, down);
    });
    start();
}

}  // namespace tidewell::wlroots
