#pragma once
// The application's own top-level windows (main window, dialogs, menus, the tray icon), kept
// current as they are created and destroyed, for the capture queue and the input gate to read.
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QWindow;

namespace tidewell::app {

class OwnWindows : public QObject {
public:
    OwnWindows();  // after the QGuiApplication; on its thread
    ~OwnWindows() override;

    // The X window ids at the moment of the call; none when the application is not an X
    // client (on Wayland). Any thread; outlives this object safely.
    std::function<std::vector<std::uint32_t>()> list() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shared {
        std::mutex mutex;
        std::vector<std::uint32_t> windows;
    };
    void refresh(const QWindow* leaving);

    const bool xWindows_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace tidewell::app
