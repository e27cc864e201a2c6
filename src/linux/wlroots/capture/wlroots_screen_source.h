#pragma once
// Screen streams of a wlroots compositor: one output copied through screencopy into shared
// memory, each stream over its own connection on its capture queue.
#include <string>

#include "core/platform/screen_stream.h"

namespace tidewell::wlroots {

class WlrootsScreenSource final : public ScreenSource {
public:
    explicit WlrootsScreenSource(std::string waylandDisplay) : waylandDisplay_(std::move(waylandDisplay)) {}
    std::unique_ptr<ScreenStream> open(const StreamSettings& settings, TaskQueue& queue,
                                       StreamHandlers handlers) override;

private:
    std::string waylandDisplay_;
};

}  // namespace tidewell::wlroots
