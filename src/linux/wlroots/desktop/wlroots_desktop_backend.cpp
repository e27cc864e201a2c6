/*
 * Assembles the backend from parts that are opened separately, and copes when some are absent.
 * open() connects the displays first, and a ScreenError there means no backend at all. The
 * constructor then opens input, looks for sway and builds the parts that depend on them. A refused
 * input connection or a missing sway leaves null members, which the rest of the code tests before
 * use.
 */
#include "linux/wlroots/desktop/wlroots_desktop_backend.h"

#include <unistd.h>

#include <cstdio>

#include "core/platform/screen_stream.h"
#include "linux/wlroots/clipboard/data_control_clipboard.h"

namespace tidewell::wlroots {

std::unique_ptr<WlrootsDesktopBackend> WlrootsDesktopBackend::open(Loop& loop, const std::string& waylandDisplay) {
    std::shared_ptr<WlrootsDisplays> displays;
    try {
        displays = std::make_shared<WlrootsDisplays>(waylandDisplay);
    } catch (const ScreenError& e) {
        std::fprintf(stderr, "tidewell-host: %s\n", e.what());
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<WlrootsDesktopBackend>(new WlrootsDesktopBackend(loop, std::move(displays), waylandDisplay));
}

namespace {

std::unique_ptr<MainLoopConnection> openInput(const std::string& waylandDisplay) {
    auto connection = MainLoopConnection::open(waylandDisplay);
    if (!connection) std::fprintf(stderr, "tidewell-host: the compositor refused a connection for input.\n");
    return connection;
}

std::shared_ptr<SwayOwnWindows> followOwnWindows(const std::optional<SwayIpc>& sway) {
    if (!sway) return nullptr;
    auto windows = SwayOwnWindows::follow(*sway, getpid());
    if (!windows) std::fprintf(stderr, "tidewell-host: sway did not report its windows; the host’s own stay in view.\n");
    return windows;
}

// The returned callback shares ownership of the tracker, which therefore lives as long as a
// callback is held. Without sway the callback is empty.
WlrootsScreenSource::OwnAreas ownAreasOf(const std::shared_ptr<SwayOwnWindows>& windows) {
    if (!windows) return {};
    return [windows] { return windows->areas(); };
}

}  // namespace

// Members are initialised in the header's declaration order, and several read earlier ones:
// globals_ needs input_, ownWindows_ needs sway_, screens_ needs ownWindows_, applications_ needs
// windows_. Reordering the declarations would hand over members not built yet.
WlrootsDesktopBackend::WlrootsDesktopBackend(Loop& loop, std::shared_ptr<WlrootsDisplays> displays,
                                             const std::string& waylandDisplay)
    : displays_(std::move(displays)),
      input_(openInput(waylandDisplay)),
      globals_(input_ ? std::make_unique<InputGlobals>(input_->display()) : nullptr),
      sway_(SwayIpc::find(waylandDisplay)),
      ownWindows_(followOwnWindows(sway_)),
      screens_(std::make_shared<WlrootsScreenSource>(waylandDisplay, ownAreasOf(ownWindows_))),
      power_(sway_),
      windows_(sway_ ? std::make_shared<SwayDesktopWindows>(*sway_) : nullptr),
      applications_(loop, windows_),
      accessibility_(windows_),
      permission_(nullptr) {
    if (input_) {
        // The pointer spans the displays as they are listed now, outputs added or gone included.
        poster_ = std::make_unique<WaylandEventPoster>(*input_, *globals_, [displays = displays_] {
            std::vector<Rect> layout;
            try {
                for (const auto& display : displays->list()) layout.push_back(display.bounds);
            } catch (const ScreenError&) {
                // The compositor is gone: nowhere to aim.
            }
            return layout;
        });
        if (ownWindows_) {
            ownWindows_->followPointer([poster = poster_.get()] { return poster->pointerLocation(); });
            gate_ = std::make_unique<OwnWindowGate>(*poster_, *ownWindows_);
        }
        // poster_ does not exist yet while the initialisers run, so permission_ starts with null
        // and is replaced here. Without input it keeps the null, and trusted() stays false.
        permission_ = InputPermission(poster_.get());
    }
}

// Testing input_ covers globals_ too, since the constructor creates globals_ exactly when input_
// is there.
std::unique_ptr<Clipboard> WlrootsDesktopBackend::clipboard() {
    if (!input_) return nullptr;
    auto clipboard = std::make_unique<DataControlClipboard>(*input_, *globals_);
    if (!clipboard->available()) return nullptr;
    return clipboard;
}

}  // namespace tidewell::wlroots
