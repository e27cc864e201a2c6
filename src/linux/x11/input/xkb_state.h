#pragma once
// The few XKB requests input needs, kept in one place: xcb/xkb.h names a structure member
// `explicit`, which C++ cannot read without renaming it around the include.
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

namespace tidewell::x11 {

// Enables XKB on the connection: key events then carry the keyboard group in bits 13-14 of
// their state, and keyboard changes arrive as XKB events, which this selects, instead of the
// core MappingNotify. False when the server has no XKB.
bool useXkb(xcb_connection_t* c);
// Whether `event` says the keyboard mapping changed: a core MappingNotify or an XKB new
// keyboard or map notification.
bool isKeyboardChange(xcb_connection_t* c, const xcb_generic_event_t* event);
// The core keyboard's effective group (0 = the first); none without XKB.
std::optional<std::uint8_t> activeGroup(xcb_connection_t* c);
// Locks the core keyboard's group, as a layout switch key does. False when refused.
bool lockGroup(xcb_connection_t* c, std::uint8_t group);

}  // namespace tidewell::x11
