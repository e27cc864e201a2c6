#pragma once
// The X keyboard as XTest presses it: finds the key code and shift level of a key symbol in
// the current mapping, and otherwise lends a spare (unmapped) key code to the symbol for as
// long as clients may still be reading events that used it. Spare codes are given back to
// "no symbol" one second after the last use, so the user's layout is left as it was.
#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "linux/input/key_table.h"
#include "linux/input/x_connection.h"
#include "platform/loop.h"

namespace tidewell::x11 {

class XKeyboard {
public:
    XKeyboard(std::shared_ptr<XConnection> connection, Loop& loop);
    ~XKeyboard();
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    // A key that produces `keysym` without modifiers: its code in the layout when it has one,
    // else a spare code lent to it. None when no code can be found or lent.
    std::optional<xcb_keycode_t> unshiftedKey(Keysym keysym);
    // Types one key symbol: its own key (with Shift when it is on the shifted level) or a spare.
    void type(Keysym keysym);
    void press(xcb_keycode_t code, bool down);
    // Gives every lent code back at once.
    void restore();

    static constexpr double restoreDelay = 1.0;

private:
    struct Key {
        xcb_keycode_t code;
        bool shifted;
    };
    struct Spare {
        xcb_keycode_t code = 0;
        Keysym lent = 0;  // 0 while unused
        std::chrono::steady_clock::time_point used;
    };

    void refresh();
    void refreshIfChanged();
    std::optional<Key> find(Keysym keysym);
    std::optional<xcb_keycode_t> lend(Keysym keysym);
    void map(xcb_keycode_t code, Keysym lower, Keysym upper);
    void scheduleRestore();

    std::shared_ptr<XConnection> connection_;
    Loop& loop_;
    xcb_keycode_t minCode_ = 8;
    std::uint8_t perCode_ = 0;
    std::vector<xcb_keysym_t> symbols_;  // perCode_ symbols for each code from minCode_
    std::vector<Spare> spares_;
    std::unique_ptr<Timer> restoreTimer_;
};

}  // namespace tidewell::x11
