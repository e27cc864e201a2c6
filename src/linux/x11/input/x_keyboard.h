#pragma once
// The X keyboard as XTest presses it: finds the key code and shift level of a key symbol in
// the active group of the current layout, and otherwise lends a spare (unmapped) key code to
// the symbol. A client reads a press with the mapping it fetched after the last MappingNotify,
// so a lent code is only given a new symbol once the server has processed the earlier press
// (a round trip) and clients have had `reuseInterval` to read it; the spare codes are used in
// turn, so that wait is rare. Spare codes go back to "no symbol" on restore(), so the user's
// layout is left as it was. Slow by design: it runs on the keyboard thread, never the main loop.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "linux/common/keys/key_table.h"
#include "linux/x11/connection.h"

namespace tidewell::x11 {

class XKeyboard {
public:
    using Clock = std::chrono::steady_clock;
    // Waits until the time given; false when the caller is stopping and the wait was cut short.
    using Wait = std::function<bool(Clock::time_point)>;

    XKeyboard(std::shared_ptr<XConnection> connection, Wait wait);
    ~XKeyboard();
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    // Reads the mapping again when it changed, and the active group. Before each piece of work.
    void sync();
    // A key that produces `keysym` without modifiers: its code in the layout when it has one,
    // else a spare code lent to it. None when no code can be found or lent.
    std::optional<xcb_keycode_t> unshiftedKey(common::Keysym keysym);
    // Types one key symbol: its own key (with Shift when it is on the shifted level) or a spare.
    // False when it could not (no code, or the wait for one was cut short).
    bool type(common::Keysym keysym);
    void press(xcb_keycode_t code, bool down);
    // Whether any spare code holds a symbol of ours.
    bool lending() const;
    // Gives every lent code back, once clients have read the presses that used them.
    void restore();

    static constexpr auto reuseInterval = std::chrono::milliseconds(50);

private:
    struct Key {
        xcb_keycode_t code;
        bool shifted;
    };
    struct Spare {
        xcb_keycode_t code = 0;
        common::Keysym lent = 0;       // 0 while unused
        std::uint64_t use = 0;  // order of the last press, for taking the one unused longest
        bool pending = false;   // pressed since the last round trip
        Clock::time_point reusable{};
    };

    void refresh();
    void readGroup();
    std::optional<Key> find(common::Keysym keysym) const;
    std::optional<Key> lent(common::Keysym keysym);
    std::optional<xcb_keycode_t> lend(common::Keysym keysym);
    void map(xcb_keycode_t code, common::Keysym lower, common::Keysym upper);
    // A round trip: every press sent so far has been processed by the server.
    void confirm();
    bool isSpare(xcb_keycode_t code) const;

    std::shared_ptr<XConnection> connection_;
    Wait wait_;
    bool xkb_ = false;
    std::uint8_t group_ = 0;
    xcb_keycode_t minCode_ = 8;
    std::uint8_t perCode_ = 0;
    std::vector<xcb_keysym_t> symbols_;  // perCode_ symbols for each code from minCode_
    std::vector<Spare> spares_;
    std::uint64_t uses_ = 0;
};

}  // namespace tidewell::x11
