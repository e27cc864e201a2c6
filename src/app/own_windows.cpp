#include "app/own_windows.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

namespace tidewell::app {

// On Wayland a window's id is the toolkit's own number, not anything the display server knows:
// listing it would hide or guard some other window of the X server the capture reads, if any.
OwnWindows::OwnWindows() : xWindows_(QGuiApplication::platformName() == QLatin1String("xcb")) {
    QCoreApplication::instance()->installEventFilter(this);
    refresh(nullptr);
}

OwnWindows::~OwnWindows() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

std::function<std::vector<std::uint32_t>()> OwnWindows::list() const {
    return [shared = shared_] {
        std::lock_guard lock(shared->mutex);
        return shared->windows;
    };
}

// A window's native surface exists before it is first mapped and until after it is last
// unmapped, so following the surfaces keeps every window listed while it can be seen.
bool OwnWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::PlatformSurface) {
        if (auto* window = qobject_cast<QWindow*>(watched)) {
            const auto type = static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType();
            refresh(type == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed ? window : nullptr);
        }
    }
    return false;
}

void OwnWindows::refresh(const QWindow* leaving) {
    if (!xWindows_) return;
    std::vector<std::uint32_t> windows;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window == leaving || !window->handle()) continue;
        windows.push_back(static_cast<std::uint32_t>(window->winId()));
    }
    std::lock_guard lock(shared_->mutex);
    shared_->windows = std::move(windows);
}

}  // namespace tidewell::app
