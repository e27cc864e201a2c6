#include "linux/x11/capture/x11_screen_source.h"

#include "linux/x11/capture/x11_screen_stream.h"

namespace tidewell::x11 {

std::unique_ptr<ScreenStream> X11ScreenSource::open(const StreamSettings& settings, TaskQueue& queue,
                                                    StreamHandlers handlers) {
    return std::make_unique<X11ScreenStream>(displayName_, settings, queue, std::move(handlers));
}

}  // namespace tidewell::x11
