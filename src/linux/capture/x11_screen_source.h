#pragma once
// Screen streams of an X server: the display's rectangle of the root window read through
// MIT-SHM at the frame interval, the host's windows blacked out, the XFixes cursor drawn in,
// scaled and converted with libyuv; Damage and pointer motion decide complete or idle.
#include <string>

#include "platform/screen_stream.h"

namespace tidewell {

class X11ScreenSource final : public ScreenSource {
public:
    explicit X11ScreenSource(std::string displayName = {}) : displayName_(std::move(displayName)) {}
    std::unique_ptr<ScreenStream> open(const StreamSettings& settings, TaskQueue& queue,
                                       StreamHandlers handlers) override;

private:
    std::string displayName_;
};

}  // namespace tidewell
