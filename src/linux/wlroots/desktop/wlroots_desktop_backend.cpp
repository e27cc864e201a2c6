#include "linux/wlroots/desktop/wlroots_desktop_backend.h"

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
    return std::unique_ptr<WlrootsDesktopBackend>(new WlrootsDesktopBackend(loop, std::move(displays), waylandDisplay));
}

namespace {

std::unique_ptr<MainLoopConnection> openInput(const std::string& waylandDisplay) {
    auto connection = MainLoopConnection::open(waylandDisplay);
    if (!connection) std::fprintf(stderr, "tidewell-host: the compositor refused a connection for input.\n");
    return connection;
}

}  // namespace

WlrootsDesktopBackend::WlrootsDesktopBackend(Loop& loop, std::shared_ptr<WlrootsDisplays> displays,
                                             const std::string& waylandDisplay)
    : displays_(std::move(displays)),
      screens_(std::make_shared<WlrootsScreenSource>(waylandDisplay)),
      input_(openInput(waylandDisplay)),
      globals_(input_ ? std::make_unique<InputGlobals>(input_->display()) : nullptr),
      sway_(SwayIpc::find(waylandDisplay)),
      power_(sway_),
      entries_(loop, nullptr),
      applications_(sway_, entries_),
      atspi_(nullptr),
      accessibility_(sway_, atspi_),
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
        permission_ = InputPermission(poster_.get());
    }
}

std::unique_ptr<Clipboard> WlrootsDesktopBackend::clipboard() {
    if (!input_) return nullptr;
    auto clipboard = std::make_unique<DataControlClipboard>(*input_, *globals_);
    if (!clipboard->available()) return nullptr;
    return clipboard;
}

}  // namespace tidewell::wlroots
