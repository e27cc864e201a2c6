#include "linux/x11/capture/x11_screen_stream.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstring>

#include "linux/x11/capture/x11_monitors.h"

namespace tidewell::x11 {

namespace {

constexpr const char* unreadableText = "The screen can’t be read: the X server offers no shared-memory capture.";

bool intersects(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The display's rectangle of the root window, checked against the screen and the output size.
Rect sourceOf(XConnection& x, const StreamSettings& settings) {
    const std::optional<Rect> bounds = monitorBounds(x, settings.display);
    if (!bounds) throw ScreenError("The shared display is not part of the X screen any more.");
    const Rect& s = *bounds;
    if (s.width <= 0 || s.height <= 0 || s.x < 0 || s.y < 0 || s.x + s.width > x.width() ||
        s.y + s.height > x.height() || settings.width <= 0 || settings.height <= 0 ||
        settings.width > s.width || settings.height > s.height)
        throw ScreenError("The shared display is not part of the X screen any more.");
    if (x.depth() != 24 && x.depth() != 32) throw ScreenError("The screen can’t be read: the X screen is not true colour.");
    return s;
}

StageSettings stageOf(const StreamSettings& settings, const Rect& source) {
    // queueDepth pictures in all: while the consumer holds every one of them, screens are not
    // read (they would only wait and grow old).
    return StageSettings{static_cast<int>(source.width), static_cast<int>(source.height), settings.width,
                         settings.height, settings.layout, settings.cursor, settings.queueDepth};
}

}  // namespace

X11ScreenStream::X11ScreenStream(const std::string& displayName, const StreamSettings& settings, TaskQueue& queue,
                                 StreamHandlers handlers)
    : x_(openCaptureConnection(displayName)),
      settings_(settings),
      source_(sourceOf(*x_, settings_)),
      handlers_(std::move(handlers)),
      queue_(queue),
      frames_(*x_),
      stage_(stageOf(settings_, source_)) {
    attachSharedMemory();
    watchChanges();
    timer_ = queue_.every(settings_.frameInterval, [this] { tick(); });
}

X11ScreenStream::SharedMemory::~SharedMemory() {
    if (pixels) shmdt(pixels);
}

// The server lets go of the segment when told or when the connection closes (x_ goes last).
X11ScreenStream::~X11ScreenStream() {
    stop();
    if (segment_) {
        xcb_shm_detach(x_->get(), segment_);
        xcb_flush(x_->get());
    }
}

void X11ScreenStream::stop() {
    if (timer_) timer_->cancel();
}

void X11ScreenStream::attachSharedMemory() {
    xcb_connection_t* c = x_->get();
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present) throw ScreenError(unreadableText);
    const std::size_t bytes = static_cast<std::size_t>(source_.width) * 4 * static_cast<std::size_t>(source_.height);
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) throw ScreenError(unreadableText);
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        throw ScreenError(unreadableText);
    }
    shared_.pixels = static_cast<std::uint8_t*>(address);
    segment_ = xcb_generate_id(c);
    Reply<xcb_generic_error_t> error(xcb_request_check(c, xcb_shm_attach_checked(c, segment_, static_cast<std::uint32_t>(id), 0)));
    // Marked for removal now: it goes once both sides have detached, even if we crash.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        segment_ = 0;
        throw ScreenError(unreadableText);
    }
}

void X11ScreenStream::watchChanges() {
    xcb_connection_t* c = x_->get();
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (damage && damage->present) {
        Reply<xcb_damage_query_version_reply_t> version(
            xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        if (version) {
            damage_ = xcb_generate_id(c);
            // Each rectangle as it joins the damaged region: where, not only whether.
            xcb_damage_create(c, damage_, x_->root(), XCB_DAMAGE_REPORT_LEVEL_DELTA_RECTANGLES);
            damageEvent_ = static_cast<std::uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
            hasDamage_ = true;
        }
    }
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (settings_.cursor && fixes && fixes->present) {
        Reply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
        if (version && version->major_version >= 1) {
            xcb_xfixes_select_cursor_input(c, x_->root(), XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
            cursorEvent_ = static_cast<std::uint8_t>(fixes->first_event + XCB_XFIXES_CURSOR_NOTIFY);
            hasCursor_ = true;
        }
    }
    xcb_flush(c);
}

std::optional<CursorImage> X11ScreenStream::readCursor() {
    if (!hasCursor_) return std::nullopt;
    xcb_connection_t* c = x_->get();
    Reply<xcb_xfixes_get_cursor_image_reply_t> image(
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
    if (!image) return std::nullopt;
    const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(image.get());
    return CursorImage{image->width, image->height, image->xhot, image->yhot,
                       std::vector<std::uint32_t>(pixels, pixels + static_cast<std::size_t>(image->width) * image->height)};
}

// Asked for on every complete sample: a window that has just opened must not show in even one.
// Their rectangles, frames and borders included, in the grab's pixels.
void X11ScreenStream::readOwnWindows() {
    hidden_.clear();
    if (!settings_.ownWindows) return;
    ownWindows_ = settings_.ownWindows();
    for (const OwnWindowFrame& frame : frames_.read(ownWindows_))
        hidden_.push_back(Rect{frame.area.x - source_.x, frame.area.y - source_.y, frame.area.width, frame.area.height});
}

void X11ScreenStream::readEvents(SourceChanges& changes, bool& cursorChanged) {
    bool anyDamage = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_->get())) {
        const std::uint8_t type = event->response_type & 0x7F;
        if (hasDamage_ && type == damageEvent_) {
            const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            anyDamage = true;
            const Rect area{notify->area.x, notify->area.y, notify->area.width, notify->area.height};
            if (intersects(area, source_)) {
                changes.damaged = true;
                changes.areas.push_back(Rect{area.x - source_.x, area.y - source_.y, area.width, area.height});
            }
        } else if (hasCursor_ && type == cursorEvent_) {
            cursorChanged = true;
        }
        std::free(event);
    }
    // Emptied, so that a part damaged again is reported again.
    if (anyDamage) xcb_damage_subtract(x_->get(), damage_, XCB_NONE, XCB_NONE);
}

// Whole rows of the display into the segment at their own place: a grab of part of a row would
// land with the part's width as its stride. Rows that toRead() does not name keep what they hold.
bool X11ScreenStream::grab() {
    xcb_connection_t* c = x_->get();
    const Rect& s = source_;
    bands_.clear();
    for (const Rect& area : stage_.toRead()) bands_.push_back({area.y, area.y + area.height});
    std::sort(bands_.begin(), bands_.end());
    std::size_t kept = 0;
    for (const Band& band : bands_) {
        if (kept > 0 && band.first <= bands_[kept - 1].second) {
            bands_[kept - 1].second = std::max(bands_[kept - 1].second, band.second);
        } else {
            bands_[kept++] = band;
        }
    }
    bands_.resize(kept);
    grabs_.clear();
    for (const Band& band : bands_) {
        const auto offset = static_cast<std::uint32_t>(band.first * s.width * 4);
        grabs_.push_back(xcb_shm_get_image(c, x_->root(), static_cast<std::int16_t>(s.x),
                                           static_cast<std::int16_t>(s.y + band.first),
                                           static_cast<std::uint16_t>(s.width),
                                           static_cast<std::uint16_t>(band.second - band.first), ~0u,
                                           XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, offset));
    }
    bool complete = true;
    for (const auto cookie : grabs_) {
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_shm_get_image_reply_t> grabbed(xcb_shm_get_image_reply(c, cookie, &error));
        Reply<xcb_generic_error_t> failure(error);
        complete = complete && grabbed;
    }
    return complete;
}

void X11ScreenStream::lose() {
    dead_ = true;
    handlers_.stopped(displayLostText);
}

void X11ScreenStream::tick() {
    if (dead_) return;
    xcb_connection_t* c = x_->get();
    const auto pointerCookie = xcb_query_pointer(c, x_->root());
    SourceChanges& changes = changes_;  // reused: its list keeps its room from turn to turn
    changes.damaged = false;
    changes.cursor.reset();
    changes.pointer.reset();
    changes.areas.clear();
    bool cursorChanged = false;
    readEvents(changes, cursorChanged);
    // Without Damage every turn counts as changed, everywhere.
    if (!hasDamage_) {
        changes.damaged = true;
        changes.areas.clear();
    }
    if (cursorChanged || !cursorRead_) {
        changes.cursor = readCursor();
        cursorRead_ = true;
    }
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, pointerCookie, nullptr));
    if (!pointer || x_->broken()) return lose();
    if (pointer->same_screen)
        changes.pointer = Point{static_cast<double>(pointer->root_x - source_.x), static_cast<double>(pointer->root_y - source_.y)};

    const Loop::Seconds now = sampleTimeNow();
    if (!stage_.note(changes)) {
        handlers_.screen(ScreenSample{SampleStatus::idle, nullptr, now});
        return;
    }
    std::shared_ptr<Picture> picture = stage_.freePicture();
    if (!picture) return;  // every picture is still held downstream; try again next turn
    readOwnWindows();
    if (!grab()) {
        if (x_->broken()) lose();
        // e.g. the screen shrank under us; the display list will tell the controller. What was
        // not read stays to be read.
        return;
    }
    const Rect& s = source_;
    const BgraView view{shared_.pixels, static_cast<int>(s.width) * 4, static_cast<int>(s.width), static_cast<int>(s.height)};
    if (!stage_.compose(view, hidden_, *picture)) return;
    handlers_.screen(ScreenSample{SampleStatus::complete, std::move(picture), now});
}

}  // namespace tidewell::x11
