#pragma once
// Follows the keyboard layout the compositor types with: a Wayland connection of its own binds
// the seat's keyboard, whose keymap event carries the layout (again whenever it changes). The
// seat has a keyboard only once some keyboard exists, which for a headless session is the
// remote-desktop session's own: the watch waits for it. Dispatched from the main loop.
#include <functional>
#include <memory>
#include <string>

#include "linux/gnome/keymap.h"

namespace tidewell::gnome {

class KeymapWatch {
public:
    // None when the compositor on `display` (empty: $WAYLAND_DISPLAY) cannot be reached.
    static std::unique_ptr<KeymapWatch> open(std::function<void(Keymap)> changed, const std::string& display = {});
    ~KeymapWatch();
    KeymapWatch(const KeymapWatch&) = delete;
    KeymapWatch& operator=(const KeymapWatch&) = delete;

    struct State;

private:
    explicit KeymapWatch(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace tidewell::gnome
