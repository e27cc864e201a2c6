#include "linux/gnome/remote_session.h"

#include <cstdio>

namespace tidewell::gnome {
namespace {

constexpr const char* remoteService = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* remoteObject = "/org/gnome/Mutter/RemoteDesktop";
constexpr const char* remoteSession = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr const char* castService = "org.gnome.Mutter.ScreenCast";
constexpr const char* castObject = "/org/gnome/Mutter/ScreenCast";
constexpr const char* castSession = "org.gnome.Mutter.ScreenCast.Session";
constexpr const char* castStream = "org.gnome.Mutter.ScreenCast.Stream";

constexpr std::uint32_t leftShift = 42;  // evdev KEY_LEFTSHIFT

std::string objectPathOf(const BusReply& reply) {
    const gchar* path = nullptr;
    if (!reply || !g_variant_is_of_type(reply.value, G_VARIANT_TYPE("(o)"))) return {};
    g_variant_get(reply.value, "(&o)", &path);
    return path ? path : "";
}

GVariant* streamOptions(CursorMode cursor) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "cursor-mode", g_variant_new_uint32(static_cast<std::uint32_t>(cursor)));
    return g_variant_builder_end(&options);
}

}  // namespace

RemoteSession::RemoteSession(std::shared_ptr<Bus> bus, Loop& loop) : bus_(std::move(bus)), loop_(loop) {}

RemoteSession::~RemoteSession() {
    *alive_ = false;
    stopSessions();
}

void RemoteSession::stopSessions() {
    if (!remotePath_.empty()) bus_->call(remoteService, remotePath_, remoteSession, "Stop", nullptr);
}

void RemoteSession::whenStarted(std::function<void(bool)> then) {
    if (state_ == State::started) {
        then(true);
        return;
    }
    starting_.push_back(std::move(then));
    if (state_ == State::idle) start();
}

Bus::Done RemoteSession::step(void (RemoteSession::*next)(const BusReply&)) {
    return [this, next, alive = std::weak_ptr<bool>(alive_)](const BusReply& reply) {
        if (!alive.lock() || state_ != State::starting) return;
        if (!reply) return fail(reply.error);
        (this->*next)(reply);
    };
}

void RemoteSession::start() {
    state_ = State::starting;
    bus_->call(remoteService, remoteObject, "org.gnome.Mutter.RemoteDesktop", "CreateSession", nullptr,
               step(&RemoteSession::remoteCreated));
}

void RemoteSession::remoteCreated(const BusReply& reply) {
    remotePath_ = objectPathOf(reply);
    signals_.push_back(bus_->subscribe(remoteService, remoteSession, "Closed", remotePath_,
                                       [this](const std::string&, GVariant*) { closed(); }));
    signals_.push_back(bus_->subscribe(remoteService, remoteSession, "SelectionOwnerChanged", remotePath_,
                                       [this](const std::string&, GVariant* parameters) {
        GVariant* options = g_variant_get_child_value(parameters, 0);
        if (selectionOwnerChanged) selectionOwnerChanged(options);
        g_variant_unref(options);
    }));
    signals_.push_back(bus_->subscribe(remoteService, remoteSession, "SelectionTransfer", remotePath_,
                                       [this](const std::string&, GVariant* parameters) {
        const gchar* mime = nullptr;
        guint32 serial = 0;
        g_variant_get(parameters, "(&su)", &mime, &serial);
        if (selectionTransfer) selectionTransfer(mime ? mime : "", serial);
    }));
    // Every stream of the cast session says its node with one signal; one subscription serves all.
    signals_.push_back(bus_->subscribe(castService, castStream, "PipeWireStreamAdded", {},
                                       [this](const std::string& path, GVariant* parameters) {
        guint32 node = 0;
        g_variant_get(parameters, "(u)", &node);
        named(path, node);
    }));
    bus_->call(remoteService, remotePath_, "org.freedesktop.DBus.Properties", "Get",
               g_variant_new("(ss)", remoteSession, "SessionId"), step(&RemoteSession::sessionIdRead));
}

void RemoteSession::sessionIdRead(const BusReply& reply) {
    GVariant* boxed = nullptr;
    g_variant_get(reply.value, "(v)", &boxed);
    const std::string id = g_variant_is_of_type(boxed, G_VARIANT_TYPE_STRING) ? g_variant_get_string(boxed, nullptr) : "";
    g_variant_unref(boxed);
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&properties, "{sv}", "remote-desktop-session-id", g_variant_new_string(id.c_str()));
    bus_->call(castService, castObject, "org.gnome.Mutter.ScreenCast", "CreateSession",
               g_variant_new("(a{sv})", &properties), step(&RemoteSession::castCreated));
}

void RemoteSession::castCreated(const BusReply& reply) {
    castPath_ = objectPathOf(reply);
    bus_->call(remoteService, remotePath_, remoteSession, "Start", nullptr, step(&RemoteSession::remoteStarted));
}

void RemoteSession::remoteStarted(const BusReply&) {
    // The warm-up key: a Shift tap, which types nothing, then a pause before anything else.
    send("NotifyKeyboardKeycode", g_variant_new("(ub)", leftShift, TRUE));
    send("NotifyKeyboardKeycode", g_variant_new("(ub)", leftShift, FALSE));
    warming_ = loop_.after(warmUp, [this] {
        state_ = State::started;
        refused_ = false;
        if (began) began();
        auto waiting = std::move(starting_);
        for (auto& then : waiting) then(true);
    });
}

void RemoteSession::fail(const std::string& why) {
    std::fprintf(stderr, "GNOME remote desktop: %s\n", why.c_str());
    refused_ = true;
    stopSessions();
    closed();
}

void RemoteSession::closed() {
    const bool wasRunning = state_ != State::idle;
    state_ = State::idle;
    remotePath_.clear();
    castPath_.clear();
    warming_.reset();
    earlyNodes_.clear();
    // Signals of the old session go; its streams are gone with it.
    auto old = std::move(signals_);
    loop_.post([old = std::make_shared<decltype(old)>(std::move(old))] {});
    auto recordings = std::move(recordings_);
    for (auto& [key, recording] : recordings) finish(recording, false);
    auto waiting = std::move(starting_);
    for (auto& then : waiting) then(false);
    if (wasRunning && ended) ended();
}

void RemoteSession::send(const std::string& method, GVariant* parameters, Bus::Done done) {
    if (remotePath_.empty()) {
        if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
        if (done) done(BusReply{nullptr, "no session", nullptr});
        return;
    }
    bus_->call(remoteService, remotePath_, remoteSession, method, parameters, std::move(done));
}

void RemoteSession::monitorStream(const std::string& connector, CursorMode cursor,
                                  std::function<void(const CastStream*)> then) {
    const std::string key = connector + "#" + std::to_string(static_cast<std::uint32_t>(cursor));
    whenStarted([this, key, connector, cursor, then = std::move(then)](bool ok) mutable {
        if (!ok) return then(nullptr);
        auto found = recordings_.find(key);
        if (found != recordings_.end()) {
            if (found->second.named) return then(&found->second.stream);
            found->second.waiting.push_back(std::move(then));
            return;
        }
        Recording& recording = recordings_[key];
        recording.key = key;
        recording.stream.connector = connector;
        recording.waiting.push_back(std::move(then));
        record(key, "RecordMonitor", g_variant_new("(s@a{sv})", connector.c_str(), streamOptions(cursor)));
    });
}

void RemoteSession::virtualStream(CursorMode cursor, std::function<void(const CastStream*)> then) {
    whenStarted([this, cursor, then = std::move(then)](bool ok) mutable {
        if (!ok) return then(nullptr);
        const std::string key = "virtual#" + std::to_string(++virtualCount_);
        Recording& recording = recordings_[key];
        recording.key = key;
        recording.waiting.push_back(std::move(then));
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "cursor-mode", g_variant_new_uint32(static_cast<std::uint32_t>(cursor)));
        g_variant_builder_add(&options, "{sv}", "is-platform", g_variant_new_boolean(TRUE));
        record(key, "RecordVirtual", g_variant_new("(a{sv})", &options));
    });
}

void RemoteSession::record(const std::string& key, const std::string& method, GVariant* parameters) {
    std::weak_ptr<bool> alive = alive_;
    const std::string session = castPath_;
    bus_->call(castService, castPath_, castSession, method, parameters, [this, alive, key, session](const BusReply& reply) {
        if (!alive.lock() || session != castPath_) return;
        auto found = recordings_.find(key);
        if (found == recordings_.end()) return;
        if (!reply) {
            std::fprintf(stderr, "GNOME screen cast: %s\n", reply.error.c_str());
            Recording recording = std::move(found->second);
            recordings_.erase(found);
            finish(recording, false);
            return;
        }
        found->second.stream.path = objectPathOf(reply);
        auto early = earlyNodes_.find(found->second.stream.path);
        if (early != earlyNodes_.end()) {
            named(early->first, early->second);
            earlyNodes_.erase(early->first);
        }
    });
}

void RemoteSession::named(const std::string& path, std::uint32_t node) {
    for (auto& [key, recording] : recordings_) {
        if (recording.stream.path != path) continue;
        recording.stream.node = node;
        recording.named = true;
        finish(recording, true);
        return;
    }
    // Other programs' streams say their nodes too; keep only what may still be ours.
    for (const auto& [key, recording] : recordings_)
        if (recording.stream.path.empty()) {
            earlyNodes_[path] = node;
            return;
        }
}

void RemoteSession::finish(Recording& recording, bool ok) {
    auto waiting = std::move(recording.waiting);
    recording.waiting.clear();
    const CastStream stream = recording.stream;
    for (auto& then : waiting) then(ok ? &stream : nullptr);
}

void RemoteSession::closeStream(const std::string& path) {
    for (auto it = recordings_.begin(); it != recordings_.end(); ++it) {
        if (it->second.stream.path != path) continue;
        bus_->call(castService, path, castStream, "Stop", nullptr);
        recordings_.erase(it);
        return;
    }
}

}  // namespace tidewell::gnome
