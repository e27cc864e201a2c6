#pragma once
// Opening the GNOME desktop backend, for the program's assembly: no GLib in sight, which Qt's
// keywords would clash with.
#include <memory>

#include "core/platform/desktop_backend.h"
#include "core/platform/loop.h"
#include "linux/gnome/node_consumer.h"

namespace tidewell::gnome {

// None when mutter's display configuration does not answer on the session bus.
std::unique_ptr<DesktopBackend> openGnomeDesktop(Loop& loop, NodeConsumer consumer);

}  // namespace tidewell::gnome
