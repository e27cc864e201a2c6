#include "linux/input/x_keyboard.h"

#include <X11/keysym.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <thread>

namespace tidewell::x11 {
namespace {

// A client that is still reading events from before a remapping sees the new symbol, so a
// lent code is not lent to another symbol until this long after its last press.
constexpr auto reuseGuard = std::chrono::milliseconds(30);

Keysym upperCase(Keysym keysym) {
    if (keysym >= XK_a && keysym <= XK_z) return keysym - (XK_a - XK_A);
    return keysym;
}

}  // namespace

XKeyboard::XKeyboard(std::shared_ptr<XConnection> connection, Loop& loop)
    : connection_(std::move(connection)), loop_(loop) {
    refresh();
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

    // Codes without any symbol are spare; ours keep their place while they still hold what
    // we lent them (a new layout loaded meanwhile frees them).
    std::vector<Spare> spares;
    for (std::size_t i = 0; perCode_ && i < symbols_.size() / perCode_; ++i) {
        const auto code = static_cast<xcb_keycode_t>(minCode_ + i);
        const auto first = symbols_.begin() + static_cast<std::ptrdiff_t>(i * perCode_);
        auto ours = std::find_if(spares_.begin(), spares_.end(), [&](const Spare& s) { return s.code == code; });
        if (ours != spares_.end() && ours->lent && *first == ours->lent) {
            spares.push_back(*ours);
        } else if (std::all_of(first, first + perCode_, [](xcb_keysym_t s) { return s == XCB_NO_SYMBOL; })) {
            spares.push_back(Spare{code, 0, {}});
        }
    }
    spares_ = std::move(spares);
}

void XKeyboard::refreshIfChanged() {
    if (connection_->drainEvents()) refresh();
}

std::optional<XKeyboard::Key> XKeyboard::find(Keysym keysym) {
    if (!perCode_) return std::nullopt;
    const std::size_t codes = symbols_.size() / perCode_;
    // The first group's plain level first, then its shifted level.
    for (std::size_t level = 0; level < std::min<std::size_t>(2, perCode_); ++level) {
        for (std::size_t i = 0; i < codes; ++i) {
            if (symbols_[i * perCode_ + level] != keysym) continue;
            return Key{static_cast<xcb_keycode_t>(minCode_ + i), level == 1};
        }
    }
    return std::nullopt;
}

void XKeyboard::map(xcb_keycode_t code, Keysym lower, Keysym upper) {
    const xcb_keysym_t symbols[2] = {lower, upper};
    xcb_change_keyboard_mapping(connection_->get(), 1, code, 2, symbols);
    if (!perCode_) return;
    const std::size_t at = static_cast<std::size_t>(code - minCode_) * perCode_;
    if (at + perCode_ > symbols_.size()) return;
    std::fill_n(symbols_.begin() + static_cast<std::ptrdiff_t>(at), perCode_, XCB_NO_SYMBOL);
    symbols_[at] = lower;
    if (perCode_ > 1) symbols_[at + 1] = upper;
}

std::optional<xcb_keycode_t> XKeyboard::lend(Keysym keysym) {
    const auto now = std::chrono::steady_clock::now();
    for (auto& spare : spares_) {
        if (spare.lent == keysym) {
            spare.used = now;
            scheduleRestore();
            return spare.code;
        }
    }
    if (spares_.empty()) return std::nullopt;
    // A free code, else the one unused for longest.
    auto chosen = std::min_element(spares_.begin(), spares_.end(), [](const Spare& a, const Spare& b) {
        if ((a.lent == 0) != (b.lent == 0)) return a.lent == 0;
        return a.used < b.used;
    });
    if (chosen->lent && now - chosen->used < reuseGuard) {
        // Let the server apply what came before, then wait out the guard.
        std::free(xcb_get_input_focus_reply(connection_->get(), xcb_get_input_focus(connection_->get()), nullptr));
        std::this_thread::sleep_for(reuseGuard - (now - chosen->used));
    }
    map(chosen->code, keysym, upperCase(keysym));
    chosen->lent = keysym;
    chosen->used = std::chrono::steady_clock::now();
    scheduleRestore();
    return chosen->code;
}

void XKeyboard::scheduleRestore() {
    restoreTimer_ = loop_.after(restoreDelay, [this] { restore(); });
}

std::optional<xcb_keycode_t> XKeyboard::unshiftedKey(Keysym keysym) {
    refreshIfChanged();
    if (auto key = find(keysym); key && !key->shifted) return key->code;
    return lend(keysym);
}

void XKeyboard::type(Keysym keysym) {
    refreshIfChanged();
    auto key = find(keysym);
    if (!key) {
        auto lent = lend(keysym);
        if (!lent) return;
        key = Key{*lent, false};
    }
    std::optional<xcb_keycode_t> shift;
    if (key->shifted) shift = unshiftedKey(XK_Shift_L);
    if (shift) press(*shift, true);
    press(key->code, true);
    press(key->code, false);
    if (shift) press(*shift, false);
}

void XKeyboard::press(xcb_keycode_t code, bool down) {
    xcb_test_fake_input(connection_->get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void XKeyboard::restore() {
    restoreTimer_.reset();
    bool changed = false;
    for (auto& spare : spares_) {
        if (!spare.lent) continue;
        map(spare.code, XCB_NO_SYMBOL, XCB_NO_SYMBOL);
        spare.lent = 0;
        changed = true;
    }
    if (changed) xcb_flush(connection_->get());
}

}  // namespace tidewell::x11
