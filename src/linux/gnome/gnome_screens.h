#pragma once
// Screen streams of a GNOME session: the display's monitor is recorded in the host's one
// remote-desktop session (a stream already recorded there is used again, so a capture restart
// re-attaches instead of asking anew), and the PipeWire node mutter names for it goes to the
// PipeWire consumer, which feeds the picture stage. open() runs on a capture queue: the session
// work is handed to the main loop and the stream reports a failure through `stopped`.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/platform/loop.h"
#include "core/platform/screen_stream.h"
#include "linux/gnome/mutter_displays.h"
#include "linux/gnome/node_consumer.h"
#include "linux/gnome/remote_session.h"

namespace tidewell::gnome {

class GnomeScreens final : public ScreenSource {
public:
    // `session` lives on the main thread of `loop`; both outlive every stream's main-loop work
    // (the streams hold only weak references to this source's state).
    GnomeScreens(Loop& loop, RemoteSession& session, std::shared_ptr<MutterDisplays> displays, NodeConsumer consumer);
    ~GnomeScreens() override;

    std::unique_ptr<ScreenStream> open(const StreamSettings& settings, TaskQueue& queue,
                                       StreamHandlers handlers) override;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<MutterDisplays> displays_;
};

}  // namespace tidewell::gnome
