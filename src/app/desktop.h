#pragma once
// What the application asks of the Linux desktop: its animation setting, and the settings
// program closest to a permission.
#include "core/ui/readiness.h"

namespace tidewell::app {

// True when the desktop asks for reduced motion: GTK_ENABLE_ANIMATIONS=0, or GNOME's
// org.gnome.desktop.interface enable-animations set to false.
bool reduceMotion();

// Starts the first installed settings program for the permission; false when none is.
bool openSettings(tidewell::HostGrant grant);

}  // namespace tidewell::app
