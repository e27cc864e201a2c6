#pragma once
// The compositor globals the input and clipboard parts use, bound once at start: the seat,
// the virtual pointer and keyboard managers and data control. Each is null when not offered.
#include <cstdint>

struct wl_display;
struct wl_seat;
struct zwlr_virtual_pointer_manager_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwlr_data_control_manager_v1;

namespace tidewell::wlroots {

struct InputGlobals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    zwlr_data_control_manager_v1* dataControl = nullptr;
    std::uint32_t dataControlVersion = 0;

    // Binds what the compositor offers (one round trip).
    explicit InputGlobals(wl_display* display);
    ~InputGlobals();
    InputGlobals(const InputGlobals&) = delete;
    InputGlobals& operator=(const InputGlobals&) = delete;
};

}  // namespace tidewell::wlroots
