#pragma once
// Watching a window while its window manager decides on a move, from the main loop: the
// window's and its frame's structure events arrive on a connection of the watch's own, read
// when its socket has something (a socket notifier), and a deadline timer ends the wait. The
// main loop never waits for the window manager.
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "linux/x11/connection.h"

class QSocketNotifier;

namespace tidewell::x11 {

class WindowMoveWatch : public QObject {
public:
    // `changed` runs after each batch of structure events about `windows` (a window and the
    // frame its window manager put it in) on `display`; `expired` once at the deadline. The
    // watch is in place when this returns, so a request sent afterwards cannot be answered
    // unseen. Without a connection of its own it only keeps the deadline.
    WindowMoveWatch(const std::string& display, const std::vector<xcb_window_t>& windows,
                    std::chrono::milliseconds deadline, std::function<void()> changed, std::function<void()> expired);
    ~WindowMoveWatch() override;

    // Nothing more is reported. Safe from inside `changed` or `expired`.
    void stop();

private:
    void watch(const std::vector<xcb_window_t>& windows);
    void readable();

    std::shared_ptr<XConnection> events_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer deadline_;
    std::function<void()> changed_;
    std::function<void()> expired_;
};

}  // namespace tidewell::x11
