#include "linux/wlroots/input/main_loop_connection.h"

#include <QSocketNotifier>
#include <wayland-client.h>

#include <cerrno>

namespace tidewell::wlroots {
namespace {

}  // namespace

void MainLoopConnection::synced(void* data, wl_callback* callback, std::uint32_t) {
    auto* self = static_cast<MainLoopConnection*>(data);
    auto found = self->syncs_.find(callback);
    wl_callback_destroy(callback);
    if (found == self->syncs_.end()) return;
    auto done = std::move(found->second);
    self->syncs_.erase(found);
    if (done) done();
}

std::unique_ptr<MainLoopConnection> MainLoopConnection::open(const std::string& name) {
    wl_display* display = wl_display_connect(name.empty() ? nullptr : name.c_str());
    if (!display) return nullptr;
    return std::unique_ptr<MainLoopConnection>(new MainLoopConnection(display));
}

MainLoopConnection::MainLoopConnection(wl_display* display) : display_(display) {
    const int fd = wl_display_get_fd(display_);
    reading_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(reading_, &QSocketNotifier::activated, this, [this] { readable(); });
    writing_ = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    writing_->setEnabled(false);
    connect(writing_, &QSocketNotifier::activated, this, [this] { flush(); });
}

MainLoopConnection::~MainLoopConnection() {
    for (auto& [callback, done] : syncs_) wl_callback_destroy(callback);
    delete reading_;
    delete writing_;
    wl_display_disconnect(display_);
}

bool MainLoopConnection::roundtrip() { return wl_display_roundtrip(display_) >= 0; }

bool MainLoopConnection::broken() const { return wl_display_get_error(display_) != 0; }

void MainLoopConnection::flush() {
    const bool full = wl_display_flush(display_) < 0 && errno == EAGAIN;
    writing_->setEnabled(full && !broken());
}

void MainLoopConnection::sync(std::function<void()> done) {
    static const wl_callback_listener listener{synced};
    wl_callback* callback = wl_display_sync(display_);
    syncs_.emplace(callback, std::move(done));
    wl_callback_add_listener(callback, &listener, this);
    flush();
}

void MainLoopConnection::readable() {
    // libwayland's reading protocol: what is queued is dispatched before reading more.
    bool failed = false;
    while (!failed && wl_display_prepare_read(display_) != 0) failed = wl_display_dispatch_pending(display_) < 0;
    if (failed || wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0) {
        // The compositor went away or closed the connection over an error: nothing more
        // can be read, and the notifier would fire for ever.
        reading_->setEnabled(false);
        writing_->setEnabled(false);
        return;
    }
    flush();
}

}  // namespace tidewell::wlroots
