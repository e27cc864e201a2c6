/*
 * Runs one mutter remote-desktop session together with a screen cast tied to it, started on first
 * demand. A start is a chain of asynchronous calls: create the remote session, read its id, create
 * the cast with that id, record each monitor, send Start, then pause for warm-up. Callers wait in
 * a queue for the start, and then per recording until its PipeWire node is named. However a
 * session ends, closed puts the state back to idle and tells the waiters; a generation counter
 * keeps late replies of an ended start from acting on a newer one.
 */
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

// Gives an empty string for a failed reply or one of another shape, so callers can test the path
// alone.
std::string objectPathOf(const BusReply& reply) {
    const gchar* path = nullptr;
    if (!reply || !g_variant_is_of_type(reply.value, G_VARIANT_TYPE("(o)"))) return {};
    g_variant_get(reply.value, "(&o)", &path);
    return path ? path : "";
}

// The pointer drawn into the pictures: mutter sends no cursor metadata on this desktop.
constexpr std::uint32_t cursorEmbedded = 1;

// The result is a floating reference that the enclosing g_variant_new takes over, so every call
// needs a fresh one.
GVariant* streamOptions() {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "cursor-mode", g_variant_new_uint32(cursorEmbedded));
    return g_variant_builder_end(&options);
}

}  // namespace

RemoteSession::RemoteSession(std::shared_ptr<Bus> bus, Loop& loop, std::function<std::vector<std::string>()> monitors)
    : bus_(std::move(bus)), loop_(loop), monitors_(std::move(monitors)) {}

RemoteSession::~RemoteSession() {
    *alive_ = false;
    stopSessions();
}

// Must run before closed, which clears the path this needs. The cast session is not stopped
// separately; it was created with the remote session's id.
void RemoteSession::stopSessions() {
    if (!remotePath_.empty()) bus_->call(remoteService, remotePath_, remoteSession, "Stop", nullptr);
}

// Calls back at once when started, otherwise queues. The callback is queued before start so that a
// failure on the way reaches it too; during a start it simply joins the others.
void RemoteSession::whenStarted(std::function<void(bool)> then) {
    if (state_ == State::started) {
        then(true);
        return;
    }
    starting_.push_back(std::move(then));
    if (state_ == State::idle) start();
}

// Wraps one link of the start chain: the next method runs only for a successful reply of the
// current start, and an error ends the start through fail. If closed moved the generation from 4
// to 5 meanwhile, a reply carrying 4 is dropped.
Bus::Done RemoteSession::step(void (RemoteSession::*next)(const BusReply&)) {
    // A reply of a start that was given up (closed while it ran) must not drive the next one.
    return [this, next, generation = generation_, alive = std::weak_ptr<bool>(alive_)](const BusReply& reply) {
        if (!alive.lock()) return;
        if (generation != generation_ || state_ != State::starting) {
            // A session mutter made for a start given up meanwhile: nobody will use it.
            const std::string orphan = next == &RemoteSession::remoteCreated ? objectPathOf(reply) : "";
            if (!orphan.empty()) bus_->call(remoteService, orphan, remoteSession, "Stop", nullptr);
            return;
        }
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
    // The subscriptions are made before the next call goes out, so no signal of the later steps is
    // missed.
    signals_.push_back(bus_->subscribe(remoteService, remoteSession, "Closed", remotePath_,
                                       [this](const std::string&, GVariant*) { closed(); }));
    signals_.push_back(bus_->subscribe(remoteService, remoteSession, "SelectionOwnerChanged", remotePath_,
                                       [this](const std::string&, GVariant* parameters) {
        // The child is a new reference released after the call; a handler that keeps the options
        // needs a reference of its own.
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
        // The subscription names no object path, so named has to match the path against the
        // recordings.
        named(path, node);
    }));
    bus_->call(remoteService, remotePath_, "org.freedesktop.DBus.Properties", "Get",
               g_variant_new("(ss)", remoteSession, "SessionId"), step(&RemoteSession::sessionIdRead));
}

void RemoteSession::sessionIdRead(const BusReply& reply) {
    // Properties.Get wraps its answer in a variant, which has to be unpacked before the type of
    // the id can be checked.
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
    recordMonitors();
}

void RemoteSession::recordMonitors() {
    auto connectors = monitors_();
    // The virtual monitor of an earlier session went with it; this one records a new one.
    std::erase(connectors, virtualConnector_);
    virtualConnector_.clear();
    // An empty connector is the key of the virtual monitor, here and in recordings_.
    if (virtualWanted_) connectors.push_back({});
    // Counts the replies still due, shared by the handlers. Two monitors and the virtual one make
    // 3; if one is refused the count still reaches 0, and Start goes out with two recordings.
    auto left = std::make_shared<std::size_t>(connectors.size());
    auto startNow = [this] {
        bus_->call(remoteService, remotePath_, remoteSession, "Start", nullptr, step(&RemoteSession::remoteStarted));
    };
    // With nothing to record, no reply would ever trigger Start, so it is sent directly; the
    // session then serves input alone.
    if (connectors.empty()) return startNow();
    for (const auto& connector : connectors) {
        recordings_[connector].stream.connector = connector;
        GVariant* parameters = connector.empty() ? g_variant_new("(@a{sv})", streamOptions())
                                                 : g_variant_new("(s@a{sv})", connector.c_str(), streamOptions());
        // This does not go through step, because there a refusal ends the whole start, while here
        // it costs one recording. The guards against late replies are therefore repeated.
        bus_->call(castService, castPath_, castSession, connector.empty() ? "RecordVirtual" : "RecordMonitor", parameters,
                   [this, connector, left, startNow, generation = generation_,
                    alive = std::weak_ptr<bool>(alive_)](const BusReply& reply) {
            if (!alive.lock() || state_ != State::starting || generation != generation_) return;
            if (reply) {
                recordings_[connector].stream.path = objectPathOf(reply);
            } else {
                // A monitor that went away in between; the others still start.
                std::fprintf(stderr, "GNOME screen cast: %s: %s\n", connector.c_str(), reply.error.c_str());
                recordings_.erase(connector);
            }
            if (--*left == 0) startNow();
        });
    }
}

void RemoteSession::remoteStarted(const BusReply&) {
    // mutter makes its virtual keyboard and pointer on their first event, and events right
    // after that are lost: a Shift tap and a motion by nothing make both, then a pause before
    // anything else goes out.
    send("NotifyKeyboardKeycode", g_variant_new("(ub)", leftShift, TRUE));
    send("NotifyKeyboardKeycode", g_variant_new("(ub)", leftShift, FALSE));
    send("NotifyPointerMotionRelative", g_variant_new("(dd)", 0.0, 0.0));
    // The state stays at starting during the pause, so new callers queue. closed resets this
    // timer, and a session lost meanwhile is never reported as started.
    warming_ = loop_.after(warmUp, [this] {
        state_ = State::started;
        refused_ = false;
        if (began) began();
        // The queue is moved out before the calls, since a callback may add to starting_ while
        // this loop walks the list.
        auto waiting = std::move(starting_);
        for (auto& then : waiting) then(true);
    });
}

// Covers any refused step of the chain. The flag stays set until a later start gets through its
// warm-up.
void RemoteSession::fail(const std::string& why) {
    std::fprintf(stderr, "GNOME remote desktop: %s\n", why.c_str());
    refused_ = true;
    stopSessions();
    closed();
}

// Reached from mutter's Closed signal, from fail and from restart.
void RemoteSession::closed() {
    const bool wasRunning = state_ != State::idle;
    state_ = State::idle;
    // From here on, replies to calls of the old session no longer match and are ignored.
    ++generation_;
    remotePath_.clear();
    castPath_.clear();
    warming_.reset();
    // Signals of the old session go; its streams are gone with it.
    auto old = std::move(signals_);
    // This may be running inside the handler of one of these subscriptions, so they are destroyed
    // from the loop, after that handler has returned.
    loop_.post([old = std::make_shared<decltype(old)>(std::move(old))] {});
    auto recordings = std::move(recordings_);
    for (auto& [key, recording] : recordings) finish(recording, false);
    auto waiting = std::move(starting_);
    for (auto& then : waiting) then(false);
    // A call while already idle, such as a Closed signal following a stop, does not report the end
    // twice.
    if (wasRunning && ended) ended();
}

void RemoteSession::send(const std::string& method, GVariant* parameters, Bus::Done done) {
    if (remotePath_.empty()) {
        // Without a session nobody takes over the parameters. Sinking the floating reference and
        // dropping it frees them.
        if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
        if (done) done(BusReply{nullptr, "no session", nullptr});
        return;
    }
    if (!done) {
        // Nobody waits for the answer, but a refusal is worth a line.
        done = [method](const BusReply& reply) {
            if (!reply) std::fprintf(stderr, "GNOME remote desktop: %s: %s\n", method.c_str(), reply.error.c_str());
        };
    }
    bus_->call(remoteService, remotePath_, remoteSession, method, parameters, std::move(done));
}

// May start a session, or restart one that lacks this monitor. The stream pointer is lent for the
// duration of the callback; whoever needs it longer copies the struct.
void RemoteSession::monitorStream(const std::string& connector, std::function<void(const CastStream*)> then) {
    whenStarted([this, connector, then = std::move(then)](bool ok) mutable {
        if (!ok) return then(nullptr);
        found(connector, true, std::move(then));
    });
}

void RemoteSession::recordVirtual(bool wanted) {
    if (virtualWanted_ == wanted) return;
    virtualWanted_ = wanted;
    // What is recorded is fixed at the start, so a running session must end for the change to
    // count. When idle, the flag is simply read at the next start.
    if (state_ != State::idle) restart();
}

void RemoteSession::virtualStream(std::function<void(const CastStream*)> then) {
    whenStarted([this, then = std::move(then)](bool ok) mutable {
        // The wish is checked again because it may have been withdrawn while the session was
        // starting.
        if (!ok || !virtualWanted_) return then(nullptr);
        found({}, false, std::move(then));
    });
}

// Once virtualConnector_ is, say, "Meta-1", a request for "Meta-1" is served by the recording
// under the empty key, without a restart.
void RemoteSession::found(const std::string& connector, bool again, std::function<void(const CastStream*)> then) {
    const bool virtualOne = !virtualConnector_.empty() && connector == virtualConnector_;
    auto recording = recordings_.find(virtualOne ? std::string() : connector);
    if (recording != recordings_.end()) {
        // Node 0 means that the stream's signal has not come yet; the caller then waits in the
        // recording until named or closed calls it.
        if (recording->second.stream.node != 0) return then(&recording->second.stream);
        recording->second.waiting.push_back(std::move(then));
        return;
    }
    // The flag allows one restart per request. A connector still missing afterwards gets null
    // instead of restarting the session over and over.
    if (!again) return then(nullptr);
    // A monitor that came after the start: only a new session records it.
    restart();
    whenStarted([this, connector, then = std::move(then)](bool ok) mutable {
        if (!ok) return then(nullptr);
        found(connector, false, std::move(then));
    });
}

// Leaves the session idle; the next whenStarted begins a new one. Callers waiting on the old
// session are told it failed.
void RemoteSession::restart() {
    stopSessions();
    closed();
}

void RemoteSession::named(const std::string& path, std::uint32_t node) {
    // Nodes are named after the start, when every recording has its path.
    for (auto& [connector, recording] : recordings_) {
        if (recording.stream.path != path) continue;
        recording.stream.node = node;
        finish(recording, true);
        // Returns right after finish: a waiter may have ended the session and emptied the map this
        // loop is walking. A path that matches no recording is ignored.
        return;
    }
}

void RemoteSession::finish(Recording& recording, bool ok) {
    // The waiters are taken out first, so each is called once even if one of them leads back here.
    auto waiting = std::move(recording.waiting);
    recording.waiting.clear();
    const CastStream stream = recording.stream;  // a waiter may end the session
    for (auto& then : waiting) then(ok ? &stream : nullptr);
}

}  // namespace tidewell::gnome
