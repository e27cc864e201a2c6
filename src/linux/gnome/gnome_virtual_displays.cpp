#include "linux/gnome/gnome_virtual_displays.h"

#include <algorithm>

#include "core/capture/capture_settings.h"

namespace tidewell::gnome {

GnomeVirtualDisplays::GnomeVirtualDisplays(Loop& loop, RemoteSession& session, std::shared_ptr<MutterDisplays> displays,
                                           NodeConsumer consumer)
    : loop_(loop), session_(session), displays_(std::move(displays)), consumer_(std::move(consumer)) {}

GnomeVirtualDisplays::~GnomeVirtualDisplays() {
    *alive_ = false;
    if (keeper_) keeper_->stop();
}

std::set<std::string> GnomeVirtualDisplays::connectors() const {
    std::set<std::string> out;
    for (const auto& info : displays_->list())
        if (auto connector = displays_->connectorOf(info.id)) out.insert(*connector);
    return out;
}

bool GnomeVirtualDisplays::present() const {
    const std::string& connector = session_.virtualConnector();
    return wanted_ && !done_ && !connector.empty() && connectors().contains(connector);
}

void GnomeVirtualDisplays::add(std::function<void(const std::optional<std::string>& error)> done) {
    if (done_) return;  // one add at a time
    if (!consumer_) return done("This desktop can’t add a display for the host.");
    done_ = std::move(done);
    wanted_ = true;
    before_ = connectors();
    deadline_ = loop_.after(patience, [this] {
        remove();
        finish("The desktop didn’t add the extra display.");
    });
    session_.recordVirtual(true);
    session_.virtualStream([this, alive = std::weak_ptr<bool>(alive_)](const CastStream* cast) {
        if (alive.lock()) keep(cast);
    });
}

void GnomeVirtualDisplays::keep(const CastStream* cast) {
    if (!done_) return;
    if (!cast) {
        remove();
        return finish("The desktop didn’t add the extra display.");
    }
    // The consumer takes any size, and mutter then makes the monitor at its own default
    // (1280x720); this asks for that one. The rate is the fastest a capture asks for: a
    // slower one here would cap every capture of the display at it.
    StreamSettings settings;
    settings.width = 1280;
    settings.height = 720;
    settings.layout = PixelLayout::bgra;
    settings.frameInterval = frameInterval(Quality::sharp);
    try {
        keeper_ = consumer_(cast->node, settings, queue_, StreamHandlers{});
    } catch (const ScreenError& e) {
        remove();
        return finish(std::string(e.what()));
    }
    displaysChanged();  // mutter may have listed it already
}

void GnomeVirtualDisplays::displaysChanged() {
    if (!done_ || !keeper_) return;
    for (const auto& connector : connectors()) {
        if (before_.contains(connector)) continue;
        session_.bindVirtual(connector);
        // Its work is done: the monitor stays with the session, and a keeper reading every
        // change of a display nobody watches would only cost.
        if (auto keeper = std::move(keeper_)) keeper->stop();
        return finish(std::nullopt);
    }
}

void GnomeVirtualDisplays::finish(const std::optional<std::string>& error) {
    // The deadline may be what is running now: its timer goes after it.
    loop_.post([timer = std::shared_ptr<Timer>(std::move(deadline_))] {});
    auto done = std::exchange(done_, nullptr);
    if (done) done(error);
}

void GnomeVirtualDisplays::remove() {
    wanted_ = false;
    if (auto keeper = std::move(keeper_)) keeper->stop();
    // The session goes with the monitor; the next use starts one without it.
    session_.recordVirtual(false);
    session_.bindVirtual({});
}

}  // namespace tidewell::gnome
