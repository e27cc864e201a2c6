/*
 * Builds the KWin backend on two separate Wayland connections. The one for displays decides
 * whether there is a backend at all; the one for input and clipboard may fail, and the backend
 * then still reports displays.
 */
#include "linux/kde/desktop/kde_desktop_backend.h"

#include <cstdio>

#include "core/platform/screen_stream.h"
#include "linux/wlroots/clipboard/data_control_clipboard.h"

namespace tidewell::kde {

// Null tells the caller that the displays could not be read. Only a ScreenError ends this way;
// another exception passes through.
std::unique_ptr<KdeDesktopBackend> KdeDesktopBackend::open(Loop& loop, const std::string& waylandDisplay) {
    std::shared_ptr<wlroots::WlrootsDisplays> displays;
    try {
        displays = std::make_shared<wlroots::WlrootsDisplays>(waylandDisplay);
    } catch (const ScreenError& e) {
        std::fprintf(stderr, "tidewell-host: %s\n", e.what());
        return nullptr;
    }
    return std::unique_ptr<KdeDesktopBackend>(new KdeDesktopBackend(loop, std::move(displays), waylandDisplay));
}

// Members initialise in the header's order, so input_ is settled before globals_ and poster_ test
// it, and poster_ exists before permission_ takes its raw pointer.
KdeDesktopBackend::KdeDesktopBackend(Loop& loop, std::shared_ptr<wlroots::WlrootsDisplays> displays,
                                     const std::string& waylandDisplay)
    : displays_(std::move(displays)),
      input_(wlroots::MainLoopConnection::open(waylandDisplay)),
      globals_(input_ ? std::make_unique<wlroots::InputGlobals>(input_->display()) : nullptr),
      poster_(input_ ? std::make_unique<FakeInputPoster>(*input_) : nullptr),
      entries_(loop, nullptr),
      accessibility_(nullptr),
      permission_(poster_.get()) {
    if (!input_) std::fprintf(stderr, "tidewell-host: the compositor refused a connection for input.\n");
}

std::unique_ptr<Clipboard> KdeDesktopBackend::clipboard() {
    if (!input_) return nullptr;
    auto clipboard = std::make_unique<wlroots::DataControlClipboard>(*input_, *globals_);
    if (!clipboard->available()) return nullptr;
    return clipboard;
}

}  // namespace tidewell::kde
