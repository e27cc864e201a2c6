/*
 * Builds SharingState values in layers: connected() extends sharing(), which extends allReady(),
 * so a change to allReady() reaches all three. Note the defaults: allReady() has no peers,
 * sharing() has one.
 */
#pragma once
// Named controller states the rule tables start from.
#include "core/ui/sharing_state.h"

namespace tidewell::testing::states {

inline SharingState nothingGranted() { return {}; }

inline SharingState allReady(std::size_t peers = 0) {
    SharingState s;
    s.screenAccess = true;
    s.accessibility = true;
    s.allowed = true;
    s.peers = peers;
    s.screens = 1;
    s.routeValid = true;
    return s;
}

inline SharingState sharing(std::size_t peers = 1) {
    SharingState s = allReady(peers);
    s.sharing = true;
    return s;
}

inline SharingState connected(std::string name) {
    SharingState s = sharing();
    s.active = std::move(name);
    return s;
}

}  // namespace tidewell::testing::states
