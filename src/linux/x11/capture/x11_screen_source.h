#pragma once
// Screen streams of an X server: the display (a RandR monitor, by id) read as its rectangle of
// the root window through MIT-SHM at the frame interval; the host's windows, the XFixes cursor,
// Damage and pointer motion go to the picture stage, which composes, scales and decides
// complete or idle.
#include <string>

#include "core/platform/screen_stream.h"

namespace tidewell::x11 {

class X11ScreenSource final : public ScreenSource {
public:
    explicit X11ScreenSource(std::string displayName = {}) : displayName_(std::move(displayName)) {}
    std::unique_ptr<ScreenStream> open(const StreamSettings& settings, TaskQueue& queue,
                                       StreamHandlers handlers) override;

private:
    std::string displayName_;
};

}  // namespace tidewell::x11
