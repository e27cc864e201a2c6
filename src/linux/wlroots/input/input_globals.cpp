#include "linux/wlroots/input/input_globals.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "virtual-keyboard-unstable-v1-client.h"
#include "wlr-data-control-unstable-v1-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

namespace tidewell::wlroots {
namespace {

template <typename T>
void bindTo(T*& slot, wl_registry* registry, std::uint32_t name, const wl_interface* interface,
            std::uint32_t offered, std::uint32_t wanted) {
    if (slot) return;  // the first seat is the one a desktop has
    slot = static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto& g = *static_cast<InputGlobals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        bindTo(g.seat, registry, name, &wl_seat_interface, version, 1);
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        bindTo(g.pointers, registry, name, &zwlr_virtual_pointer_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        bindTo(g.keyboards, registry, name, &zwp_virtual_keyboard_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
        g.dataControlVersion = std::min<std::uint32_t>(version, 2);
        bindTo(g.dataControl, registry, name, &zwlr_data_control_manager_v1_interface, version, 2);
    }
}
void globalRemoved(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener{global, globalRemoved};

}  // namespace

InputGlobals::InputGlobals(wl_display* display) {
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, this);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
}

InputGlobals::~InputGlobals() {
    if (dataControl) zwlr_data_control_manager_v1_destroy(dataControl);
    if (keyboards) zwp_virtual_keyboard_manager_v1_destroy(keyboards);
    if (pointers) zwlr_virtual_pointer_manager_v1_destroy(pointers);
    if (seat) wl_seat_destroy(seat);
}

}  // namespace tidewell::wlroots
