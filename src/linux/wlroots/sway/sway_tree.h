#pragma once
// What the host reads from sway's layout tree: the focused window, the windows shown and the
// outputs.
#include <QJsonObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/geometry.h"

namespace tidewell::wlroots {

struct SwayWindow {
    std::int64_t id = 0;      // the container id, for [con_id=…] commands
    std::string appId;        // Wayland app_id, else the X11 class of an XWayland window
    std::string instance;     // X11 instance, else the app_id
    std::int64_t pid = 0;
    Rect rect;                // in layout coordinates
    bool floating = false;
    bool operator==(const SwayWindow&) const = default;
};

struct SwayOutput {
    std::string name;
    Rect rect;
    bool operator==(const SwayOutput&) const = default;
};

// A window as the layout shows it, in layout coordinates.
struct SwayShownWindow {
    std::int64_t pid = 0;
    Rect rect;      // the client and its borders
    Rect titleBar;  // sway's title bar (its tab in a tabbed or stacked container); empty without one
    bool focused = false;
    bool operator==(const SwayShownWindow&) const = default;
};

// The windows shown on the outputs now (not those of hidden workspaces or tabs), bottom to top:
// tiled ones, then floating ones as sway stacks them, then full-screen ones.
std::vector<SwayShownWindow> shownWindows(const QJsonObject& tree);

// The window holding the focus; none when the focus is on an empty workspace (or nothing).
std::optional<SwayWindow> focusedWindow(const QJsonObject& tree);
// The window with container id `id`, wherever it is now.
std::optional<SwayWindow> windowWithId(const QJsonObject& tree, std::int64_t id);
// The outputs that show something (not sway's hidden scratchpad output).
std::vector<SwayOutput> outputsOf(const QJsonObject& tree);

}  // namespace tidewell::wlroots
