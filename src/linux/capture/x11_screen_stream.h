#pragma once
// One running X11 screen stream (see x11_screen_source.h). Its tick runs on the capture queue.
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <xcb/damage.h>
#include <xcb/shm.h>

#include "capture/picture_drawing.h"
#include "capture/system_audio.h"
#include "capture/x11_connection.h"
#include "platform/screen_stream.h"

namespace tidewell {

class X11ScreenStream final : public ScreenStream {
public:
    // Throws ScreenError when the screen cannot be read.
    X11ScreenStream(const std::string& displayName, const StreamSettings& settings, TaskQueue& queue,
                    StreamHandlers handlers);
    ~X11ScreenStream() override;
    void stop() override;

private:
    struct PendingWindow {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };
    struct Changes {
        bool damaged = false;
        bool cursorChanged = false;
    };
    void attachSharedMemory();
    void watchChanges();
    void tick();
    Changes readEvents();
    void readCursor();
    void refreshOwnWindows();
    void maskOwnWindows(BgraView grab);
    std::shared_ptr<Picture> freePicture();
    bool nearSource(int x, int y) const;
    void lose();

    XConnection x_;
    StreamSettings settings_;
    StreamHandlers handlers_;
    TaskQueue& queue_;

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

    std::vector<std::shared_ptr<Picture>> pool_;
    std::vector<std::uint8_t> scratch_;
    CursorImage cursor_;
    std::vector<std::uint32_t> ownWindows_;
    std::vector<PendingWindow> pendingWindows_;  // reused for every complete sample
    bool first_ = true;
    bool changePending_ = false;
    bool dead_ = false;
    int pointerX_ = -1;
    int pointerY_ = -1;

    std::unique_ptr<SystemAudio> audio_;
    std::unique_ptr<Timer> timer_;  // last: stopped first
};

}  // namespace tidewell
