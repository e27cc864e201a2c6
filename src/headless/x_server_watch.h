#pragma once
// Notices when the X server of $DISPLAY goes away, on the main loop, through a connection of
// its own that asks for nothing and only waits for the server to hang up. Qt's own X connection
// may notice first, and Qt then calls exit(1): an exit hook asks the server once more and, when it
// is gone, runs `gone` there instead, so the ending is the same whichever connection noticed.
#include <QSocketNotifier>

#include <functional>
#include <memory>

struct xcb_connection_t;

namespace tidewell {

class XServerWatch {
public:
    // Watches the server of $DISPLAY; `gone` runs once, on the main thread, when it hangs up.
    // Without a server to connect to nothing is watched.
    explicit XServerWatch(std::function<void()> gone);
    ~XServerWatch();
    XServerWatch(const XServerWatch&) = delete;
    XServerWatch& operator=(const XServerWatch&) = delete;

    bool watching() const { return notifier_ != nullptr; }

private:
    void readable();
    static void atExit();

    std::function<void()> gone_;
    xcb_connection_t* connection_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tidewell
