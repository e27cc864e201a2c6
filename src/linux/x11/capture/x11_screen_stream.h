#pragma once
// One running X11 screen stream (see x11_screen_source.h). Its tick runs on the capture queue:
// it reads what changed and, when the picture stage wants a picture, grabs the display's
// rectangle of the root window and the host's windows on it for the stage to compose.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <xcb/damage.h>
#include <xcb/shm.h>

#include "core/capture/picture_stage.h"
#include "linux/x11/capture/capture_connection.h"
#include "linux/x11/capture/own_window_frames.h"
#include "core/platform/screen_stream.h"

namespace tidewell::x11 {

class X11ScreenStream final : public ScreenStream {
public:
    // Throws ScreenError when the screen cannot be read.
    X11ScreenStream(const std::string& displayName, const StreamSettings& settings, TaskQueue& queue,
                    StreamHandlers handlers);
    ~X11ScreenStream() override;
    void stop() override;

private:
    void attachSharedMemory();
    void watchChanges();
    void tick();
    // Damage inside the source since the last turn; whether the cursor's shape changed.
    void readEvents(SourceChanges& changes, bool& cursorChanged);
    // The rows of the display the stage needs read; false when the server refused.
    bool grab();
    std::optional<CursorImage> readCursor();
    void readOwnWindows();
    void lose();

    std::shared_ptr<XConnection> x_;
    StreamSettings settings_;
    Rect source_;  // the display's rectangle, root-window pixels
    StreamHandlers handlers_;
    TaskQueue& queue_;
    OwnWindowFrames frames_;

    // The grab's shared memory: mapped here, attached to the server; both undone on the way out
    // even when construction fails halfway.
    struct SharedMemory {
        std::uint8_t* pixels = nullptr;
        ~SharedMemory();
    };
    SharedMemory shared_;
    xcb_shm_seg_t segment_ = 0;
    xcb_damage_damage_t damage_ = 0;
    std::uint8_t damageEvent_ = 0;
    std::uint8_t cursorEvent_ = 0;
    bool hasDamage_ = false;
    bool hasCursor_ = false;

    PictureStage stage_;
    SourceChanges changes_;
    bool cursorRead_ = false;
    std::vector<std::uint32_t> ownWindows_;
    std::vector<Rect> hidden_;  // reused for every complete sample
    using Band = std::pair<std::int64_t, std::int64_t>;  // rows [first, second) of the view
    std::vector<Band> bands_;
    std::vector<xcb_shm_get_image_cookie_t> grabs_;
    bool dead_ = false;

    std::unique_ptr<Timer> timer_;  // last: stopped first
};

}  // namespace tidewell::x11
