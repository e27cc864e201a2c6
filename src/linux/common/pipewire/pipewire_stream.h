#pragma once
// A screen stream read from a PipeWire video node: a screen cast of GNOME's, KDE's or a portal's.
// Frames come only when the screen changed; each goes through the picture stage on the stream's
// own PipeWire thread and on to the handlers on the capture queue. Between frames the queue gets
// idle samples at the frame interval, so the capture run's pacing goes on while the screen is
// still. The host's own windows are not blacked out here (a Wayland client cannot tell where its
// windows are); the compositor keeps them out of the cast where it can.
#include <cstdint>
#include <memory>

#include "core/platform/screen_stream.h"
#include "linux/common/pipewire/stream_outlet.h"

namespace tidewell::common {

struct PipeWireTarget {
    std::uint32_t node = 0;  // the node id the compositor or portal gave
    // A PipeWire remote opened by the portal, or -1 for the session's daemon. The stream uses
    // a duplicate; the caller keeps its own.
    int remoteFd = -1;
};

class PipeWireStream final : public ScreenStream {
public:
    // Throws ScreenError when PipeWire cannot be reached or the node is not there.
    PipeWireStream(const PipeWireTarget& target, const StreamSettings& settings, TaskQueue& queue,
                   StreamHandlers handlers);
    ~PipeWireStream() override;
    void stop() override;

    class Engine;

private:
    StreamOutlet outlet_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Timer> idle_;
};

}  // namespace tidewell::common
