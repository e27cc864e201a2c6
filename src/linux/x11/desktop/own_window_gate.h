#pragma once
// The gate is portable (core/input); the X11 desktop names it in its own namespace.
#include "core/input/own_window_gate.h"

namespace tidewell::x11 {

using tidewell::OwnWindowGate;
using tidewell::OwnWindowTargets;

}  // namespace tidewell::x11
