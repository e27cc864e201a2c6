#pragma once
// A small X client of our own for tests and benchmarks: a window covering the screen, holding
// the keyboard focus, that records every pointer and key event it receives on its own thread,
// with the key symbol each key event stands for under the mapping current when it arrived.
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tidewell::testing {

struct RecordedEvent {
    enum class Kind { motion, buttonPress, buttonRelease, keyPress, keyRelease };
    Kind kind = Kind::motion;
    int x = 0;  // root coordinates
    int y = 0;
    unsigned detail = 0;      // button or key code
    std::uint16_t state = 0;  // modifier and button mask before the event
    std::uint32_t keysym = 0;
    std::uint32_t serverTime = 0;
    std::chrono::steady_clock::time_point received;
};

class RecordingWindow {
public:
    // None when no X display can be opened.
    static std::unique_ptr<RecordingWindow> open();
    ~RecordingWindow();

    // Waits until `done` holds for the events so far; gives up after `limit` (a failing test,
    // not a timing requirement). Returns the events at that point.
    std::vector<RecordedEvent> waitFor(const std::function<bool(const std::vector<RecordedEvent>&)>& done,
                                       std::chrono::seconds limit = std::chrono::seconds(20));
    std::vector<RecordedEvent> events();
    void clear();
    xcb_window_t window() const { return window_; }

    // The characters that the recorded key presses type.
    static std::u32string typed(const std::vector<RecordedEvent>& events);

private:
    RecordingWindow(xcb_connection_t* connection, xcb_window_t window);
    void run();
    void readMapping();
    std::uint32_t keysymFor(unsigned code, std::uint16_t state) const;

    xcb_connection_t* connection_;
    xcb_window_t window_;
    xcb_keycode_t minCode_ = 8;
    std::uint8_t perCode_ = 0;
    std::vector<std::uint32_t> symbols_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<RecordedEvent> events_;
    std::thread thread_;
};

// The key mapping of the display, for comparing before and after.
std::vector<std::uint32_t> keyboardMapping();

}  // namespace tidewell::testing
