#pragma once
// Input where the compositor gave the host no connection for it: nothing is posted.
#include <optional>
#include <string>

#include "core/platform/event_poster.h"

namespace tidewell::wlroots {

class UnableEvents final : public EventPoster {
public:
    std::optional<Point> pointerLocation() override { return std::nullopt; }
    void post(const MouseEvent&) override {}
    void post(const ScrollEvent&) override {}
    void post(const KeyEvent&) override {}
    void postMedia(MediaKey, bool) override {}
};

}  // namespace tidewell::wlroots
