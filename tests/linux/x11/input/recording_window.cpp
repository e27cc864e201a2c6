#include "linux/x11/input/recording_window.h"

#include <poll.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

#include "linux/x11/input/xkb_state.h"
#include "linux/x11/input/test_support.h"

namespace tidewell::testing {
namespace {

template <typename T>
struct Freed {
    T* p;
    ~Freed() { std::free(p); }
};

std::vector<std::uint32_t> mappingOf(xcb_connection_t* c, std::uint8_t* perCode) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto cookie = xcb_get_keyboard_mapping(c, setup->min_keycode,
                                           static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1));
    Freed<xcb_get_keyboard_mapping_reply_t> reply{xcb_get_keyboard_mapping_reply(c, cookie, nullptr)};
    if (!reply.p) return {};
    if (perCode) *perCode = reply.p->keysyms_per_keycode;
    const auto* all = xcb_get_keyboard_mapping_keysyms(reply.p);
    return std::vector<std::uint32_t>(all, all + xcb_get_keyboard_mapping_keysyms_length(reply.p));
}

}  // namespace

std::unique_ptr<RecordingWindow> RecordingWindow::open() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    // As toolkits do, so that key events carry the keyboard group in their state.
    x11::useXkb(c);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel, 1,
                                    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                        XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    showAndFocus(c, window);
    return std::unique_ptr<RecordingWindow>(new RecordingWindow(c, window));
}

RecordingWindow::RecordingWindow(xcb_connection_t* connection, xcb_window_t window)
    : connection_(connection), window_(window) {
    readMapping();
    thread_ = std::thread([this] { run(); });
}

RecordingWindow::~RecordingWindow() {
    stop_ = true;
    thread_.join();
    xcb_destroy_window(connection_, window_);
    xcb_disconnect(connection_);
}

void RecordingWindow::readMapping() {
    minCode_ = xcb_get_setup(connection_)->min_keycode;
    symbols_ = mappingOf(connection_, &perCode_);
}

std::uint32_t RecordingWindow::keysymFor(unsigned code, std::uint16_t state) const {
    if (!perCode_ || code < minCode_) return 0;
    const std::size_t at = (code - minCode_) * perCode_;
    if (at + perCode_ > symbols_.size()) return 0;
    // The core mapping lists groups one and two as pairs of levels; a key without symbols in
    // the event's group falls back to its first group.
    std::size_t base = 2 * static_cast<std::size_t>((state >> 13) & 3);
    if (base + 2 > perCode_ || (symbols_[at + base] == 0 && symbols_[at + base + 1] == 0)) base = 0;
    const std::uint32_t plain = symbols_[at + base];
    const std::uint32_t shifted = perCode_ > base + 1 ? symbols_[at + base + 1] : 0;
    if (!(state & XCB_MOD_MASK_SHIFT)) return plain;
    if (shifted) return shifted;
    if (plain >= 'a' && plain <= 'z') return plain - 32;
    return plain;
}

void RecordingWindow::run() {
    pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (!stop_) {
        ::poll(&descriptor, 1, 20);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            RecordedEvent recorded;
            recorded.received = std::chrono::steady_clock::now();
            bool keep = true;
            switch (event->response_type & 0x7F) {
            case XCB_MOTION_NOTIFY: {
                auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(event);
                recorded = {RecordedEvent::Kind::motion, e->root_x, e->root_y, 0, e->state, 0, e->time, recorded.received};
                break;
            }
            case XCB_BUTTON_PRESS:
            case XCB_BUTTON_RELEASE: {
                auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
                const bool press = (event->response_type & 0x7F) == XCB_BUTTON_PRESS;
                recorded = {press ? RecordedEvent::Kind::buttonPress : RecordedEvent::Kind::buttonRelease,
                            e->root_x, e->root_y, e->detail, e->state, 0, e->time, recorded.received};
                break;
            }
            case XCB_KEY_PRESS:
            case XCB_KEY_RELEASE: {
                auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
                const bool press = (event->response_type & 0x7F) == XCB_KEY_PRESS;
                recorded = {press ? RecordedEvent::Kind::keyPress : RecordedEvent::Kind::keyRelease,
                            e->root_x, e->root_y, e->detail, e->state, keysymFor(e->detail, e->state),
                            e->time, recorded.received};
                break;
            }
            default:
                if (x11::isKeyboardChange(connection_, event)) readMapping();
                keep = false;
            }
            std::free(event);
            if (!keep) continue;
            std::lock_guard lock(mutex_);
            events_.push_back(recorded);
            changed_.notify_all();
        }
    }
}

std::vector<RecordedEvent> RecordingWindow::waitFor(
    const std::function<bool(const std::vector<RecordedEvent>&)>& done, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return done(events_); });
    return events_;
}

std::vector<RecordedEvent> RecordingWindow::events() {
    std::lock_guard lock(mutex_);
    return events_;
}

void RecordingWindow::clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

std::u32string RecordingWindow::typed(const std::vector<RecordedEvent>& events) {
    std::u32string out;
    for (const auto& e : events) {
        if (e.kind != RecordedEvent::Kind::keyPress) continue;
        const std::uint32_t k = e.keysym;
        if (k == 0xff0d) {
            out.push_back(U'\n');
        } else if (k == 0xff09) {
            out.push_back(U'\t');
        } else if (const std::uint32_t c = xkb_keysym_to_utf32(k); c >= 0x20 && c != 0x7f) {
            out.push_back(static_cast<char32_t>(c));
        }
    }
    return out;
}

std::vector<std::uint32_t> keyboardMapping() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    std::vector<std::uint32_t> mapping;
    if (c && !xcb_connection_has_error(c)) mapping = mappingOf(c, nullptr);
    if (c) xcb_disconnect(c);
    return mapping;
}

}  // namespace tidewell::testing
