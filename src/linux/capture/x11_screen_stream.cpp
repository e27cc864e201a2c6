#include "capture/x11_screen_stream.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstring>

#include "capture/picture_scaling.h"

namespace tidewell {

namespace {

constexpr const char* unreadableText = "The screen can’t be read: the X server offers no shared-memory capture.";

Loop::Seconds steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool intersects(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

X11ScreenStream::X11ScreenStream(const std::string& displayName, const StreamSettings& settings, TaskQueue& queue,
                                 StreamHandlers handlers)
    : x_(displayName), settings_(settings), handlers_(std::move(handlers)), queue_(queue) {
    const Rect& s = settings_.source;
    if (s.width <= 0 || s.height <= 0 || s.x < 0 || s.y < 0 || s.x + s.width > x_.width() ||
        s.y + s.height > x_.height() || settings_.width <= 0 || settings_.height <= 0 ||
        settings_.width > s.width || settings_.height > s.height)
        throw ScreenError("The shared display is not part of the X screen any more.");
    if (x_.depth() != 24 && x_.depth() != 32) throw ScreenError("The screen can’t be read: the X screen is not true colour.");

    attachSharedMemory();
    watchChanges();
    // queueDepth pictures in all: while the consumer holds every one of them, screens are not
    // read (they would only wait and grow old).
    for (int i = 0; i < std::max(2, settings_.queueDepth); ++i)
        pool_.push_back(std::make_shared<Picture>(settings_.layout, settings_.width, settings_.height));
    if (settings_.layout == PixelLayout::i420 && (settings_.width != s.width || settings_.height != s.height))
        scratch_.resize(static_cast<std::size_t>(settings_.width) * 4 * static_cast<std::size_t>(settings_.height));
    readCursor();

    if (settings_.audio) {
        audio_ = std::make_unique<SystemAudio>(
            queue_, SystemAudio::Handlers{[this](std::span<const std::uint8_t> bytes) { handlers_.audio(bytes); },
                                          [this](const std::string& text) { handlers_.stopped(text); }});
    }
    timer_ = queue_.every(settings_.frameInterval, [this] { tick(); });
}

X11ScreenStream::SharedMemory::~SharedMemory() {
    if (pixels) shmdt(pixels);
}

// The server lets go of the segment when told or when the connection closes (x_ goes last).
X11ScreenStream::~X11ScreenStream() {
    stop();
    if (segment_) {
        xcb_shm_detach(x_.get(), segment_);
        xcb_flush(x_.get());
    }
}

void X11ScreenStream::stop() {
    if (timer_) timer_->cancel();
    audio_.reset();
}

void X11ScreenStream::attachSharedMemory() {
    xcb_connection_t* c = x_.get();
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present) throw ScreenError(unreadableText);
    const std::size_t bytes = static_cast<std::size_t>(settings_.source.width) * 4 * static_cast<std::size_t>(settings_.source.height);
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
    xcb_connection_t* c = x_.get();
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (damage && damage->present) {
        Reply<xcb_damage_query_version_reply_t> version(
            xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        if (version) {
            damage_ = xcb_generate_id(c);
            xcb_damage_create(c, damage_, x_.root(), XCB_DAMAGE_REPORT_LEVEL_BOUNDING_BOX);
            damageEvent_ = static_cast<std::uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
            hasDamage_ = true;
        }
    }
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (settings_.cursor && fixes && fixes->present) {
        Reply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
        if (version && version->major_version >= 1) {
            xcb_xfixes_select_cursor_input(c, x_.root(), XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
            cursorEvent_ = static_cast<std::uint8_t>(fixes->first_event + XCB_XFIXES_CURSOR_NOTIFY);
            hasCursor_ = true;
        }
    }
    xcb_flush(c);
}

void X11ScreenStream::readCursor() {
    if (!hasCursor_) return;
    xcb_connection_t* c = x_.get();
    Reply<xcb_xfixes_get_cursor_image_reply_t> image(
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
    if (!image) return;
    cursor_.width = image->width;
    cursor_.height = image->height;
    cursor_.hotX = image->xhot;
    cursor_.hotY = image->yhot;
    const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(image.get());
    cursor_.pixels.assign(pixels, pixels + static_cast<std::size_t>(image->width) * image->height);
}

// Asked for on every complete sample: a window that has just opened must not show in even one.
void X11ScreenStream::refreshOwnWindows() {
    if (settings_.ownWindows) ownWindows_ = settings_.ownWindows();
}

void X11ScreenStream::maskOwnWindows(BgraView grab) {
    if (ownWindows_.empty()) return;
    xcb_connection_t* c = x_.get();
    pendingWindows_.clear();
    for (const std::uint32_t window : ownWindows_)
        pendingWindows_.push_back({xcb_get_window_attributes(c, window), xcb_get_geometry(c, window),
                           xcb_translate_coordinates(c, window, x_.root(), 0, 0)});
    for (const PendingWindow& p : pendingWindows_) {
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, p.attributes, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, p.geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, p.origin, nullptr));
        if (!attributes || !geometry || !origin || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        const int border = geometry->border_width;
        blackOut(grab, Rect{origin->dst_x - border - settings_.source.x, origin->dst_y - border - settings_.source.y,
                            geometry->width + 2 * border, geometry->height + 2 * border});
    }
}

X11ScreenStream::Changes X11ScreenStream::readEvents() {
    Changes changes;
    bool anyDamage = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_.get())) {
        const std::uint8_t type = event->response_type & 0x7F;
        if (hasDamage_ && type == damageEvent_) {
            const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            anyDamage = true;
            const Rect area{notify->area.x, notify->area.y, notify->area.width, notify->area.height};
            if (intersects(area, settings_.source)) changes.damaged = true;
        } else if (hasCursor_ && type == cursorEvent_) {
            changes.cursorChanged = true;
        }
        std::free(event);
    }
    // Bounding-box reports start again only once the region is emptied.
    if (anyDamage) xcb_damage_subtract(x_.get(), damage_, XCB_NONE, XCB_NONE);
    return changes;
}

bool X11ScreenStream::nearSource(int x, int y) const {
    const Rect& s = settings_.source;
    const int reach = std::max(cursor_.width, cursor_.height);
    return x >= s.x - reach && x < s.x + s.width + reach && y >= s.y - reach && y < s.y + s.height + reach;
}

std::shared_ptr<Picture> X11ScreenStream::freePicture() {
    for (auto& picture : pool_) {
        if (picture.use_count() == 1) return picture;
    }
    return nullptr;
}

void X11ScreenStream::lose() {
    dead_ = true;
    handlers_.stopped(displayLostText);
}

void X11ScreenStream::tick() {
    if (dead_) return;
    xcb_connection_t* c = x_.get();
    const auto pointerCookie = xcb_query_pointer(c, x_.root());
    const Changes changes = readEvents();
    if (changes.cursorChanged) readCursor();
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, pointerCookie, nullptr));
    if (!pointer || x_.broken()) return lose();

    const int px = pointer->same_screen ? pointer->root_x : -100000, py = pointer->same_screen ? pointer->root_y : -100000;
    const bool moved = (px != pointerX_ || py != pointerY_) && (nearSource(px, py) || nearSource(pointerX_, pointerY_));
    const bool cursorShown = changes.cursorChanged && nearSource(px, py);
    // The notifications are gone once read: a change stays pending until a picture shows it.
    changePending_ = changePending_ || first_ || !hasDamage_ || changes.damaged || moved || cursorShown;
    pointerX_ = px;
    pointerY_ = py;
    const Loop::Seconds now = steadySeconds();
    if (!changePending_) {
        handlers_.screen(ScreenSample{SampleStatus::idle, nullptr, now});
        return;
    }
    std::shared_ptr<Picture> picture = freePicture();
    if (!picture) return;  // every picture is still held downstream; try again next turn
    refreshOwnWindows();
    const Rect& s = settings_.source;
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_shm_get_image_reply_t> grabbed(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, x_.root(), static_cast<std::int16_t>(s.x), static_cast<std::int16_t>(s.y),
                          static_cast<std::uint16_t>(s.width), static_cast<std::uint16_t>(s.height), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
        &error));
    Reply<xcb_generic_error_t> failure(error);
    if (!grabbed) {
        if (x_.broken()) lose();
        return;  // e.g. the screen shrank under us; the display list will tell the controller
    }
    const BgraView grab{shared_.pixels, static_cast<int>(s.width) * 4, static_cast<int>(s.width), static_cast<int>(s.height)};
    maskOwnWindows(grab);
    if (hasCursor_ && settings_.cursor) drawCursor(grab, cursor_, px - static_cast<int>(s.x), py - static_cast<int>(s.y));
    if (!scaleInto(grab, *picture, scratch_)) return;
    first_ = false;
    changePending_ = false;
    handlers_.screen(ScreenSample{SampleStatus::complete, std::move(picture), now});
}

}  // namespace tidewell
