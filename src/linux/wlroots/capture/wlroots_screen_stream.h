#pragma once
// One running screen stream of a wlroots output (see wlroots_screen_source.h), over a connection
// of its own used on the capture queue only. Two shared-memory buffers take turns: while one
// holds the newest copy, the next copy goes into the other, so the compositor never waits for
// the frame interval. copy_with_damage answers only once something on the output changed, so a
// still screen costs nothing and reads as idle. Each turn of the frame interval takes in what
// arrived and, when a copy is there and a picture is due and free, composes it. While every
// picture is held downstream no further copy is asked for. The host's own windows, where the
// desktop tells where they are, are blacked out of each picture.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/picture_stage.h"
#include "core/platform/screen_stream.h"
#include "linux/wlroots/capture/shm_buffer.h"

struct wl_output;
struct wl_shm;
struct zwlr_screencopy_frame_v1;
struct zwlr_screencopy_manager_v1;

namespace tidewell::wlroots {

class OutputRegistry;
class WaylandConnection;

// Destroy the compositor's objects of the stream, which all go before its connection.
struct ScreencopyDeleter {
    void operator()(zwlr_screencopy_frame_v1* frame) const;
    void operator()(zwlr_screencopy_manager_v1* manager) const;
    void operator()(wl_shm* shm) const;
};
template <typename T>
using Owned = std::unique_ptr<T, ScreencopyDeleter>;

class WlrootsScreenStream final : public ScreenStream {
public:
    // On the queue. Throws ScreenError when the output cannot be copied.
    // `ownAreas`: what the host's windows cover, layout coordinates; may be empty.
    WlrootsScreenStream(const std::string& waylandDisplay, const StreamSettings& settings, TaskQueue& queue,
                        StreamHandlers handlers, std::function<std::vector<Rect>()> ownAreas = {});
    ~WlrootsScreenStream() override;
    void stop() override;

private:
    friend struct FrameEvents;
    // What the compositor accepts for the copy on its way.
    struct Offer {
        bool shm = false;
        std::uint32_t format = 0;
        int width = 0, height = 0, stride = 0;
    };
    void request();
    void offered();  // every buffer kind is known: copy into ours
    void arrived(Loop::Seconds presented);
    void failedCopy();
    void dropFrame();
    void tick();
    void lose(const std::string& text);
    // The host's windows on this output, in buffer pixels.
    std::vector<Rect> hidden(const ShmBuffer& buffer) const;

    std::unique_ptr<WaylandConnection> connection_;
    std::unique_ptr<OutputRegistry> registry_;
    StreamSettings settings_;
    StreamHandlers handlers_;
    std::function<std::vector<Rect>()> ownAreas_;
    Rect logical_;  // where the output is in the layout
    Owned<wl_shm> shm_;
    Owned<zwlr_screencopy_manager_v1> manager_;
    wl_output* output_ = nullptr;
    bool withDamage_ = false;  // the compositor waits for damage and says where

    Owned<zwlr_screencopy_frame_v1> frame_;  // the copy on its way, if any
    Offer offer_;
    std::unique_ptr<ShmBuffer> buffers_[2];
    bool inverted_[2] = {false, false};  // rows bottom to top
    int copyingInto_ = -1;  // the buffer the copy on its way fills
    int newest_ = -1;  // the buffer with the newest copy no picture has shown yet
    bool yInvert_ = false;  // of the copy on its way
    std::vector<Rect> damage_;  // of the copy on its way, buffer pixels
    bool fresh_ = false;  // a copy arrived that no turn has taken in yet
    bool damaged_ = false;  // and something in it changed
    bool stalled_ = false;  // no picture was free at the last turn that wanted one
    Loop::Seconds presented_ = 0;
    int failures_ = 0;  // copies failed in a row
    bool outputGone_ = false;
    std::string refusal_;  // why the compositor's offer cannot be used
    bool dead_ = false;

    std::optional<PictureStage> stage_;  // once the first offer told the output's size
    std::unique_ptr<Timer> timer_;  // last: stopped first
};

}  // namespace tidewell::wlroots
