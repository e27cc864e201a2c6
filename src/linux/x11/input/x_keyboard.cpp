#include "linux/x11/input/x_keyboard.h"

#include "linux/x11/input/xkb_state.h"

#include <X11/keysym.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace tidewell::x11 {
namespace {

// Reads and drops queued events, telling whether the keyboard mapping changed meanwhile.
bool drainEvents(xcb_connection_t* connection) {
    bool mappingChanged = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        if (isKeyboardChange(connection, event)) mappingChanged = true;
        std::free(event);
    }
    return mappingChanged;
}

common::Keysym upperCase(common::Keysym keysym) {
    if (keysym >= XK_a && keysym <= XK_z) return keysym - (XK_a - XK_A);
    return keysym;
}

// Whether a key carrying `have` types `wanted`. Layouts name many characters with their own
// symbols (Cyrillic_ef for U+0444), so characters are compared too; keypad, dead and function
// keys never count for a character, since what they type depends on more than the key.
bool produces(xcb_keysym_t have, common::Keysym wanted) {
    if (have == XCB_NO_SYMBOL) return false;
    if (have == wanted) return true;
    if (have >= 0xFE00 && have <= 0xFFFF) return false;
    const std::uint32_t character = xkb_keysym_to_utf32(wanted);
    return character >= 0x20 && character != 0x7F && xkb_keysym_to_utf32(have) == character;
}

}  // namespace

XKeyboard::XKeyboard(std::shared_ptr<XConnection> connection, Wait wait)
    : connection_(std::move(connection)), wait_(std::move(wait)) {
    xkb_ = useXkb(connection_->get());
    refresh();
    readGroup();
}

XKeyboard::~XKeyboard() { restore(); }

void XKeyboard::refresh() {
    const xcb_setup_t* setup = xcb_get_setup(connection_->get());
    minCode_ = setup->min_keycode;
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    auto cookie = xcb_get_keyboard_mapping(connection_->get(), minCode_, count);
    Reply<xcb_get_keyboard_mapping_reply_t> reply(
        xcb_get_keyboard_mapping_reply(connection_->get(), cookie, nullptr));
    symbols_.clear();
    perCode_ = 0;
    if (!reply) return;
    perCode_ = reply->keysyms_per_keycode;
    const xcb_keysym_t* all = xcb_get_keyboard_mapping_keysyms(reply.get());
    symbols_.assign(all, all + xcb_get_keyboard_mapping_keysyms_length(reply.get()));

    // Codes without any symbol are spare; ours keep their place and history while they still
    // hold what we lent them (a new layout loaded meanwhile frees them).
    std::vector<Spare> spares;
    for (std::size_t i = 0; perCode_ && i < symbols_.size() / perCode_; ++i) {
        const auto code = static_cast<xcb_keycode_t>(minCode_ + i);
        const auto first = symbols_.begin() + static_cast<std::ptrdiff_t>(i * perCode_);
        auto ours = std::find_if(spares_.begin(), spares_.end(), [&](const Spare& s) { return s.code == code; });
        if (ours != spares_.end() && ours->lent && *first == ours->lent) {
            spares.push_back(*ours);
        } else if (std::all_of(first, first + perCode_, [](xcb_keysym_t s) { return s == XCB_NO_SYMBOL; })) {
            spares.push_back(Spare{code});
        }
    }
    spares_ = std::move(spares);
}

void XKeyboard::readGroup() {
    group_ = xkb_ ? activeGroup(connection_->get()).value_or(0) : 0;
}

void XKeyboard::sync() {
    if (drainEvents(connection_->get())) refresh();
    readGroup();
}

bool XKeyboard::isSpare(xcb_keycode_t code) const {
    return std::any_of(spares_.begin(), spares_.end(), [&](const Spare& s) { return s.code == code; });
}

std::optional<XKeyboard::Key> XKeyboard::find(common::Keysym keysym) const {
    // The core mapping lists each key's groups one and two as pairs of levels; beyond that the
    // layout is not searched and a spare code is lent (a lent key has one group, which every
    // active group falls back to).
    if (!perCode_ || group_ > 1) return std::nullopt;
    const std::size_t codes = symbols_.size() / perCode_;
    auto symbolAt = [&](std::size_t i, std::size_t level) -> xcb_keysym_t {
        const std::size_t at = i * perCode_;
        std::size_t base = std::size_t{group_} * 2;
        // A key without symbols in the active group falls back to its first group.
        if (base + 2 > perCode_ || (symbols_[at + base] == XCB_NO_SYMBOL && symbols_[at + base + 1] == XCB_NO_SYMBOL))
            base = 0;
        if (base + level >= perCode_) return XCB_NO_SYMBOL;
        return symbols_[at + base + level];
    };
    // The plain level of every key first, then the shifted one.
    for (std::size_t level = 0; level < std::min<std::size_t>(2, perCode_); ++level) {
        for (std::size_t i = 0; i < codes; ++i) {
            const auto code = static_cast<xcb_keycode_t>(minCode_ + i);
            if (!produces(symbolAt(i, level), keysym) || isSpare(code)) continue;
            return Key{code, level == 1};
        }
    }
    return std::nullopt;
}

void XKeyboard::map(xcb_keycode_t code, common::Keysym lower, common::Keysym upper) {
    const xcb_keysym_t symbols[2] = {lower, upper};
    xcb_change_keyboard_mapping(connection_->get(), 1, code, 2, symbols);
    if (!perCode_) return;
    const std::size_t at = static_cast<std::size_t>(code - minCode_) * perCode_;
    if (at + perCode_ > symbols_.size()) return;
    std::fill_n(symbols_.begin() + static_cast<std::ptrdiff_t>(at), perCode_, XCB_NO_SYMBOL);
    symbols_[at] = lower;
    if (perCode_ > 1) symbols_[at + 1] = upper;
}

void XKeyboard::confirm() {
    xcb_connection_t* c = connection_->get();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const auto reusable = Clock::now() + reuseInterval;
    for (auto& spare : spares_) {
        if (!spare.pending) continue;
        spare.pending = false;
        spare.reusable = reusable;
    }
}

std::optional<XKeyboard::Key> XKeyboard::lent(common::Keysym keysym) {
    for (auto& spare : spares_) {
        if (spare.lent != keysym) continue;
        spare.use = ++uses_;
        spare.pending = true;
        return Key{spare.code, false};
    }
    return std::nullopt;
}

std::optional<xcb_keycode_t> XKeyboard::lend(common::Keysym keysym) {
    if (spares_.empty()) return std::nullopt;
    // A free code, else the one unused for longest.
    auto chosen = std::min_element(spares_.begin(), spares_.end(), [](const Spare& a, const Spare& b) {
        if ((a.lent == 0) != (b.lent == 0)) return a.lent == 0;
        return a.use < b.use;
    });
    if (chosen->lent) {
        if (chosen->pending) confirm();
        if (Clock::now() < chosen->reusable) {
            xcb_flush(connection_->get());
            if (!wait_(chosen->reusable)) return std::nullopt;
        }
    }
    map(chosen->code, keysym, upperCase(keysym));
    chosen->lent = keysym;
    chosen->use = ++uses_;
    chosen->pending = true;
    return chosen->code;
}

std::optional<xcb_keycode_t> XKeyboard::unshiftedKey(common::Keysym keysym) {
    if (auto key = lent(keysym)) return key->code;
    if (auto key = find(keysym); key && !key->shifted) return key->code;
    return lend(keysym);
}

bool XKeyboard::type(common::Keysym keysym) {
    auto key = lent(keysym);
    if (!key) key = find(keysym);
    if (!key) {
        auto code = lend(keysym);
        if (!code) return false;
        key = Key{*code, false};
    }
    std::optional<xcb_keycode_t> shift;
    if (key->shifted) shift = unshiftedKey(XK_Shift_L);
    if (shift) press(*shift, true);
    press(key->code, true);
    press(key->code, false);
    if (shift) press(*shift, false);
    xcb_flush(connection_->get());
    return true;
}

void XKeyboard::press(xcb_keycode_t code, bool down) {
    xcb_test_fake_input(connection_->get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

bool XKeyboard::lending() const {
    return std::any_of(spares_.begin(), spares_.end(), [](const Spare& s) { return s.lent != 0; });
}

void XKeyboard::restore() {
    if (!lending()) return;
    confirm();
    Clock::time_point latest{};
    for (const auto& spare : spares_)
        if (spare.lent) latest = std::max(latest, spare.reusable);
    std::this_thread::sleep_until(latest);  // at most reuseInterval
    for (auto& spare : spares_) {
        if (!spare.lent) continue;
        map(spare.code, XCB_NO_SYMBOL, XCB_NO_SYMBOL);
        spare.lent = 0;
    }
    // Waited for: a server drops what a closing connection has not had processed yet.
    xcb_connection_t* c = connection_->get();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace tidewell::x11
