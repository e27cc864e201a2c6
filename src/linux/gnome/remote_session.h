#pragma once
// The host's one remote-desktop session in mutter, with the screen-cast session bound to it,
// so that input is posted into the very streams the device watches. Made when first needed and
// kept while the host runs. mutter starts only the streams recorded before the session starts,
// so every monitor is recorded then (with the pointer drawn in); a capture restart is given the
// stream already there, and only a monitor that came later makes the session start anew. When
// mutter closes it, the next use makes a new one. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/loop.h"
#include "linux/gnome/bus.h"

namespace tidewell::gnome {

struct CastStream {
    std::string path;        // the stream's object path, which pointer motion names
    std::uint32_t node = 0;  // its PipeWire node
    std::string connector;   // the monitor it records; empty for a virtual one
};

class RemoteSession {
public:
    // `monitors` lists the connectors to record at each start.
    RemoteSession(std::shared_ptr<Bus> bus, Loop& loop, std::function<std::vector<std::string>()> monitors);
    ~RemoteSession();
    RemoteSession(const RemoteSession&) = delete;
    RemoteSession& operator=(const RemoteSession&) = delete;

    // Runs `then(true)` once the session runs (starting it when needed), `then(false)` when it
    // cannot start.
    void whenStarted(std::function<void(bool)> then);
    // The session's stream of monitor `connector`; `then` gets it once mutter has named its
    // PipeWire node, or null when it cannot be recorded.
    void monitorStream(const std::string& connector, std::function<void(const CastStream*)> then);

    // Whether each start also records a virtual monitor (the host's extra display). Takes effect
    // at the next start; a running session is stopped so that the next use starts anew.
    void recordVirtual(bool wanted);
    bool recordsVirtual() const { return virtualWanted_; }
    // The virtual monitor's stream, as monitorStream gives a monitor's (null without one).
    void virtualStream(std::function<void(const CastStream*)> then);
    // The connector mutter gave the virtual monitor once it appeared: a capture of that
    // monitor then takes the virtual stream instead of starting the session anew.
    void bindVirtual(const std::string& connector) { virtualConnector_ = connector; }
    const std::string& virtualConnector() const { return virtualConnector_; }

    // A remote-desktop call on the running session (after whenStarted).
    void send(const std::string& method, GVariant* parameters, Bus::Done done = {});
    bool started() const { return state_ == State::started; }
    // The remote-desktop session's object path; empty while there is none.
    const std::string& path() const { return remotePath_; }
    // The last start failed (mutter refused or went away).
    bool refused() const { return refused_; }

    // Signals of the running session's clipboard.
    std::function<void(GVariant* options)> selectionOwnerChanged;
    std::function<void(const std::string& mimeType, std::uint32_t serial)> selectionTransfer;
    // After each start (the clipboard is enabled there) and after mutter closed the session.
    std::function<void()> began;
    std::function<void()> ended;

    // How long the first key waits after a start: mutter drops the first key of the first
    // session after it starts unless a key came before.
    static constexpr Loop::Seconds warmUp = 0.3;

private:
    enum class State { idle, starting, started };
    struct Recording {
        CastStream stream;
        std::vector<std::function<void(const CastStream*)>> waiting;
    };

    void start();
    Bus::Done step(void (RemoteSession::*next)(const BusReply&));
    void remoteCreated(const BusReply& reply);
    void sessionIdRead(const BusReply& reply);
    void castCreated(const BusReply& reply);
    void remoteStarted(const BusReply& reply);
    void fail(const std::string& why);
    void closed();
    void recordMonitors();
    void named(const std::string& path, std::uint32_t node);
    void finish(Recording& recording, bool ok);
    void found(const std::string& connector, bool again, std::function<void(const CastStream*)> then);
    void restart();
    void stopSessions();

    std::shared_ptr<Bus> bus_;
    Loop& loop_;
    State state_ = State::idle;
    bool refused_ = false;
    std::string remotePath_;
    std::string castPath_;
    std::vector<std::function<void(bool)>> starting_;
    std::vector<std::unique_ptr<Bus::Subscription>> signals_;
    std::unique_ptr<Timer> warming_;
    std::function<std::vector<std::string>()> monitors_;
    std::map<std::string, Recording> recordings_;  // by connector; the virtual one under ""
    std::uint64_t generation_ = 0;  // one more at every close
    bool virtualWanted_ = false;
    std::string virtualConnector_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tidewell::gnome
