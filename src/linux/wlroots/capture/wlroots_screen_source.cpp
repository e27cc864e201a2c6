/*
 * Builds a new WlrootsScreenStream per call from copies of the stored display name and callback;
 * failure to start surfaces as ScreenError, not null.
 */
#include "linux/wlroots/capture/wlroots_screen_source.h"

#include "linux/wlroots/capture/wlroots_screen_stream.h"

namespace tidewell::wlroots {

std::unique_ptr<ScreenStream> WlrootsScreenSource::open(const StreamSettings& settings, TaskQueue& queue,
                                                        StreamHandlers handlers) {
    return std::make_unique<WlrootsScreenStream>(waylandDisplay_, settings, queue, std::move(handlers), ownAreas_);
}

}  // namespace tidewell::wlroots
