#include "linux/gnome/gnome_events.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/protocol/unicode.h"
#include "linux/common/keys/key_table.h"

namespace tidewell::gnome {
namespace {

// evdev button codes.
constexpr std::uint32_t buttonLeft = 0x110;
constexpr std::uint32_t buttonRight = 0x111;

// Axis flags of NotifyPointerAxis: the scroll comes from fingers on a surface (pixel amounts).
constexpr std::uint32_t axisSourceFinger = 1u << 2;
// mutter turns one unit of a smooth scroll into this many pixels of the client's axis.
constexpr double pixelsPerAxisUnit = 10;

std::u32string codePoints(const std::u16string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}

std::string utf8Of(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace

GnomeEvents::GnomeEvents(RemoteSession& session, MutterDisplays& displays, GnomeClipboard& clipboard)
    : session_(session), displays_(displays), clipboard_(clipboard) {}

void GnomeEvents::started(StepQueue::Step step) {
    steps_.push([this, step = std::move(step)](StepQueue::Next next) {
        session_.whenStarted([step, next](bool ok) {
            if (ok) {
                step(next);
            } else {
                next();
            }
        });
    });
}

void GnomeEvents::aim(Point location, StepQueue::Next next) {
    auto display = displays_.displayAt(location);
    if (!display) return next();
    session_.monitorStream(display->connector, [this, display, location, next](const CastStream* stream) {
        if (stream) {
            // Stream coordinates are the monitor's pixels from its top-left corner.
            const Rect& r = display->info.bounds;
            const double scale = display->info.scale;
            const double x = std::clamp(location.x - static_cast<double>(r.x), 0.0, static_cast<double>(r.width) - 0.5);
            const double y = std::clamp(location.y - static_cast<double>(r.y), 0.0, static_cast<double>(r.height) - 0.5);
            session_.send("NotifyPointerMotionAbsolute",
                          g_variant_new("(sdd)", stream->path.c_str(), x * scale, y * scale));
        }
        next();
    });
}

void GnomeEvents::button(std::uint32_t code, bool down) {
    session_.send("NotifyPointerButton", g_variant_new("(ib)", static_cast<gint32>(code), down ? TRUE : FALSE));
}

void GnomeEvents::key(Keysym keysym, bool down) {
    if (auto code = keymap_.unshiftedKey(keysym))
        session_.send("NotifyKeyboardKeycode", g_variant_new("(ub)", *code, down ? TRUE : FALSE));
}

void GnomeEvents::keysym(Keysym keysym, bool down) {
    session_.send("NotifyKeyboardKeysym", g_variant_new("(ub)", keysym, down ? TRUE : FALSE));
}

void GnomeEvents::post(const MouseEvent& event) {
    last_ = event.location;
    started([this, event](StepQueue::Next next) {
        aim(event.location, [this, event, next] {
            switch (event.type) {
            case MouseEventType::leftDown: button(buttonLeft, true); break;
            case MouseEventType::leftUp: button(buttonLeft, false); break;
            case MouseEventType::rightDown: button(buttonRight, true); break;
            case MouseEventType::rightUp: button(buttonRight, false); break;
            case MouseEventType::moved:
            case MouseEventType::leftDragged: break;
            }
            next();
        });
    });
}

void GnomeEvents::post(const ScrollEvent& event) {
    last_ = event.location;
    // Whole wheel steps go as wheel clicks, which every client counts; anything else as a
    // smooth scroll of exactly those pixels. Positive amounts scroll up and left, which are
    // negative axis values.
    const double step = WheelAxis::pixelsPerStep;
    const bool whole = std::fmod(event.vertical, step) == 0 && std::fmod(event.horizontal, step) == 0;
    const int verticalSteps = whole ? vertical_.steps(event.vertical) : 0;
    const int horizontalSteps = whole ? horizontal_.steps(event.horizontal) : 0;
    started([this, event, whole, verticalSteps, horizontalSteps](StepQueue::Next next) {
        aim(event.location, [this, event, whole, verticalSteps, horizontalSteps, next] {
            if (whole) {
                if (verticalSteps != 0)
                    session_.send("NotifyPointerAxisDiscrete", g_variant_new("(ui)", 0u, -verticalSteps));
                if (horizontalSteps != 0)
                    session_.send("NotifyPointerAxisDiscrete", g_variant_new("(ui)", 1u, -horizontalSteps));
            } else {
                session_.send("NotifyPointerAxis",
                              g_variant_new("(ddu)", -event.horizontal / pixelsPerAxisUnit,
                                            -event.vertical / pixelsPerAxisUnit, axisSourceFinger));
            }
            next();
        });
    });
}

void GnomeEvents::post(const KeyEvent& event) {
    if (!event.text.empty()) {
        // The whole text is typed on the down event; its up event has nothing left to do.
        if (!event.down) return;
        started([this, text = codePoints(event.text)](StepQueue::Next next) { type(text, 0, next); });
        return;
    }
    auto keysym = common::keysymForKey(event.code);
    started([this, keysym, event](StepQueue::Next next) {
        auto modifiers = [&](bool down) {
            auto press = [&](const common::ModifierKey& m) {
                if (event.flags & m.flag) key(m.keysym, down);
            };
            if (down) {
                std::for_each(common::modifierKeys.begin(), common::modifierKeys.end(), press);
            } else {
                std::for_each(common::modifierKeys.rbegin(), common::modifierKeys.rend(), press);
            }
        };
        if (event.down) modifiers(true);
        if (keysym) key(*keysym, event.down);
        if (!event.down) modifiers(false);
        next();
    });
}

void GnomeEvents::postMedia(MediaKey key, bool down) {
    started([this, key, down](StepQueue::Next next) {
        keysym(common::mediaKeysym(key), down);
        next();
    });
}

void GnomeEvents::type(std::u32string text, std::size_t from, StepQueue::Next next) {
    std::size_t i = from;
    for (; i < text.size(); ++i) {
        auto symbol = Keymap::keysymFor(text[i]);
        if (!symbol) continue;
        if (!keymap_.types(*symbol)) break;
        keysym(*symbol, true);
        keysym(*symbol, false);
    }
    if (i >= text.size()) return next();
    // A run of characters the layout lacks goes in one paste.
    std::size_t end = i;
    while (end < text.size()) {
        auto symbol = Keymap::keysymFor(text[end]);
        if (symbol && keymap_.types(*symbol)) break;
        ++end;
    }
    const std::u32string run = text.substr(i, end - i);
    paste(run, [this, text = std::move(text), end, next] { type(text, end, next); });
}

void GnomeEvents::paste(const std::u32string& text, StepQueue::Next next) {
    clipboard_.offerForPaste(utf8Of(text), [this, next] {
        key(XK_Control_L, true);
        key(XK_v, true);
        key(XK_v, false);
        key(XK_Control_L, false);
        clipboard_.awaitRead([this, next] {
            clipboard_.restore();
            next();
        });
    });
}

}  // namespace tidewell::gnome
