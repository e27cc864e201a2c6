#pragma once
// A compositor connection dispatched from the main loop: the input and clipboard parts send
// from the main thread and their events are read when the socket has something (a socket
// notifier), never by waiting. Requests are flushed at once; when the socket is full the rest
// goes as soon as it drains.
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;
struct wl_callback;
struct wl_display;

namespace tidewell::wlroots {

class MainLoopConnection : public QObject {
public:
    // None when the compositor does not answer. `name` empty: $WAYLAND_DISPLAY; else a socket
    // name in XDG_RUNTIME_DIR or a full path.
    static std::unique_ptr<MainLoopConnection> open(const std::string& name);
    ~MainLoopConnection() override;

    wl_display* display() const { return display_; }
    // Waits for the compositor to answer what was sent (set-up only, before the loop runs).
    bool roundtrip();
    // Sends what is queued.
    void flush();
    // Runs `done` on the main loop once the compositor has handled everything sent before.
    void sync(std::function<void()> done);
    bool broken() const;

private:
    explicit MainLoopConnection(wl_display* display);
    void readable();
    static void synced(void* data, wl_callback* callback, std::uint32_t);

    wl_display* display_;
    QSocketNotifier* reading_ = nullptr;
    QSocketNotifier* writing_ = nullptr;
    std::map<wl_callback*, std::function<void()>> syncs_;
};

}  // namespace tidewell::wlroots
