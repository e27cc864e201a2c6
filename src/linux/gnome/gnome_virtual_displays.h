#pragma once
// The host's extra display on GNOME: a virtual monitor that mutter makes for a screen-cast
// recording of the host's remote-desktop session. mutter makes the monitor only once a consumer
// has agreed on its size and rate, and ends it with the session, so the host connects a consumer
// of its own until the monitor is listed. What that consumer agreed stays the recording's format
// for every later consumer, so it asks for mutter's default size and the host's fastest rate;
// a capture of the display takes the same recording, so choosing it does not restart the session.
// Main thread only.
#include <memory>
#include <set>
#include <string>

#include "core/capture/worker_queue.h"
#include "core/platform/loop.h"
#include "core/platform/virtual_displays.h"
#include "linux/gnome/mutter_displays.h"
#include "linux/gnome/node_consumer.h"
#include "linux/gnome/remote_session.h"

namespace tidewell::gnome {

class GnomeVirtualDisplays final : public VirtualDisplays {
public:
    GnomeVirtualDisplays(Loop& loop, RemoteSession& session, std::shared_ptr<MutterDisplays> displays,
                         NodeConsumer consumer);
    ~GnomeVirtualDisplays() override;

    bool present() const override;
    void add(std::function<void(const std::optional<std::string>& error)> done) override;
    void remove() override;

    // After every change of the display list.
    void displaysChanged();

    // How long mutter is given to list the new monitor.
    static constexpr Loop::Seconds patience = 15;

private:
    std::set<std::string> connectors() const;
    void keep(const CastStream* cast);
    void finish(const std::optional<std::string>& error);

    Loop& loop_;
    RemoteSession& session_;
    std::shared_ptr<MutterDisplays> displays_;
    NodeConsumer consumer_;
    WorkerQueue queue_{"gnome extra display"};
    std::unique_ptr<ScreenStream> keeper_;
    std::function<void(const std::optional<std::string>&)> done_;
    std::set<std::string> before_;  // the connectors listed when the add began
    std::unique_ptr<Timer> deadline_;
    bool wanted_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tidewell::gnome
