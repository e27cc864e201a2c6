#pragma once
// Where the desktop's keyboard layout has each key symbol: KWin's fake input sends bare key
// codes, which the compositor reads through its own layout, so the host looks symbols up in
// that layout (xkbcommon's defaults unless the environment names another, as KWin's own default
// does) and presses Shift itself where a symbol sits on the shifted level. Symbols that need
// another level, or that the layout lacks, have no key.
#include <cstdint>
#include <map>
#include <optional>

#include "linux/common/keys/key_table.h"

namespace tidewell::kde {

class LayoutKeys {
public:
    struct Stroke {
        std::uint32_t code;  // evdev key code
        bool shift;
    };

    LayoutKeys();
    bool compiled() const { return compiled_; }
    // The key that makes `keysym`, with or without Shift; none when the layout lacks it.
    std::optional<Stroke> strokeFor(common::Keysym keysym) const;

private:
    void add(common::Keysym keysym, Stroke stroke);

    std::map<common::Keysym, Stroke> strokes_;
    bool compiled_ = false;
};

}  // namespace tidewell::kde
