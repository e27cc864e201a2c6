#pragma once
// Screen streams of a wlroots compositor: one output copied through screencopy into shared
// memory, each stream over its own connection on its capture queue.
#include <functional>
#include <string>
#include <vector>

#include "core/platform/screen_stream.h"

namespace tidewell::wlroots {

class WlrootsScreenSource final : public ScreenSource {
public:
    // What the host's own windows cover, in layout coordinates, where the desktop can tell:
    // blacked out of every picture. Called on the capture queues; must be thread-safe.
    using OwnAreas = std::function<std::vector<Rect>()>;

    explicit WlrootsScreenSource(std::string waylandDisplay, OwnAreas ownAreas = {})
        : waylandDisplay_(std::move(waylandDisplay)), ownAreas_(std::move(ownAreas)) {}
    std::unique_ptr<ScreenStream> open(const StreamSettings& settings, TaskQueue& queue,
                                       StreamHandlers handlers) override;

private:
    std::string waylandDisplay_;
    OwnAreas ownAreas_;
};

}  // namespace tidewell::wlroots
