#pragma once
// What turns a PipeWire node of a screen cast into the host's screen stream.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/platform/screen_stream.h"

namespace tidewell::gnome {

// Starts consuming PipeWire node `node` (of the session's PipeWire daemon) as the stream asked
// for by `settings`; throws ScreenError when it cannot. Called on the main thread.
using NodeConsumer = std::function<std::unique_ptr<ScreenStream>(std::uint32_t node, const StreamSettings& settings,
                                                                  TaskQueue& queue, StreamHandlers handlers)>;

}  // namespace tidewell::gnome
