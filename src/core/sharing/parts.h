#pragma once
// What the controller needs of the pieces it drives: the links, the capture runs, the input
// injector, the sound player, the intercom, file receiving and the state of the desktop. Each is
// the narrow face the controller calls. The real pieces implement them themselves (Link,
// Capture, Input, SoundPlayer, Intercom, Incoming); tests put fakes there (tests/core/sharing/fakes.h).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/geometry.h"
#include "core/platform/network.h"
#include "core/platform/virtual_displays.h"
#include "core/protocol/message.h"
#include "core/protocol/packet.h"
#include "core/protocol/records.h"

namespace tidewell {

// One accepted connection from a device (a Link): handshake, then packets both ways.
class PeerLink {
public:
    virtual ~PeerLink() = default;
    // Every packet after authorisation; set before start().
    std::function<void(Packet)> receive = [](Packet) {};
    // Exactly once, when the link ends, also from finish() and close().
    std::function<void(const std::string&)> ended = [](const std::string&) {};

    virtual void start() = 0;
    virtual void sendPacket(const Packet& packet) = 0;
    // goodbye(reason) to an authorised device, then the end; otherwise close(reason).
    virtual void finish(const std::string& reason) = 0;
    virtual void close(const std::string& reason) = 0;
    // Delivers, before returning, every packet whose bytes have already arrived.
    virtual void readArrived() = 0;
};
using LinkFactory =
    std::function<std::shared_ptr<PeerLink>(std::shared_ptr<Connection>, const Endpoint& accepting)>;

// The host's TLS identity as the listeners take it, and its certificate pin.
struct HostKeys {
    std::shared_ptr<const TlsIdentity> tls;
    Bytes pin;
};

// One capture run: one display, one quality, until stopped. Replaced on every restart.
class CaptureRun {
public:
    virtual ~CaptureRun() = default;
    std::function<void(Bytes)> frame = [](Bytes) {};
    std::function<void(Bytes)> audio = [](Bytes) {};
    std::function<void(const std::string&)> failed = [](const std::string&) {};

    virtual void start(std::uint32_t display, Quality quality, bool sound, bool useVideo) = 0;
    virtual void stop() = 0;
    virtual void acknowledge() = 0;
};
using CaptureRunFactory = std::function<std::shared_ptr<CaptureRun>()>;

// The synthetic input injector, created once for the life of the process.
class InputControl {
public:
    using Reply = std::function<void(Message)>;
    virtual ~InputControl() = default;
    virtual void pointer(PointerAction action, double x, double y, std::uint32_t display) = 0;
    virtual std::optional<PointerMove> lastMove() const = 0;
    virtual void key(std::uint16_t code, std::int64_t modifiers) = 0;
    virtual void type(std::string_view text) = 0;
    virtual void action(SystemAction action, std::uint32_t display, const Reply& reply) = 0;
    // Launches an application of the list sent in `apps`, refreshing the list once when the id
    // is not in it; `reply` gets the notice when it cannot be found or fails to start (maybe
    // later, on the main thread).
    virtual void open(const std::string& appId, Reply reply) = 0;
    // True when the text went into a secure field of the named application.
    virtual bool fill(std::string_view text, std::string_view app) = 0;
};

// Finds an installed application by its desktop entry id and launches it.
class AppLauncher {
public:
    // Empty on success, else a text saying why it did not start.
    using Launched = std::function<void(const std::optional<std::string>& error)>;
    virtual ~AppLauncher() = default;
    // Where the entry with this desktop entry id ("name.desktop") is; none when not installed.
    virtual std::optional<std::string> find(const std::string& desktopId) = 0;
    // Completion arrives later, on the main thread.
    virtual void launch(const std::string& location, Launched done) = 0;
};

// Plays the device's microphone sound into an output device.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void play(const Bytes& samples, std::uint32_t device) = 0;
    virtual void reset() = 0;
};

// The intercom's state machine, created once.
class IntercomControl {
public:
    virtual ~IntercomControl() = default;
    // Set by the controller: publish the channel; send one message to the device.
    std::function<void()> update = [] {};
    std::function<void(const Message&)> send = [](const Message&) {};

    virtual TalkChannel channel() const = 0;
    virtual void request(const std::optional<Uuid>& id) = 0;
    virtual void receive(const Uuid& id, const Bytes& samples) = 0;
    virtual void stop(const std::string& issue) = 0;
};

// One file being received. Dropping it removes an unfinished temporary file.
class IncomingFile {
public:
    virtual ~IncomingFile() = default;
    virtual const Uuid& id() const = 0;
    virtual std::int64_t size() const = 0;
    virtual std::int64_t count() const = 0;
    // Throws when the bytes cannot be stored; the file is then unusable.
    virtual void append(std::span<const std::uint8_t> bytes) = 0;
};
// Throws when the file cannot be received (size, folder, temporary file).
using FileFactory = std::function<std::shared_ptr<IncomingFile>(
    const std::string& name, std::int64_t size, const Uuid& id)>;

// What the controller polls of the desktop every second; each call must be cheap.
class DesktopState {
public:
    virtual ~DesktopState() = default;
    virtual std::vector<Screen> screens() = 0;
    virtual std::uint32_t mainDisplay() = 0;
    // The display's rectangle in the desktop; none when it is not connected.
    virtual std::optional<Rect> bounds(std::uint32_t display) = 0;
    // Screen Recording's stand-in: the screen can be read.
    virtual bool screenAccess() = 0;
    // Accessibility's stand-in: synthetic input can be posted.
    virtual bool accessibility() = 0;
    // The frontmost application's name; none, or empty, when there is none or it has no name.
    virtual std::optional<std::string> frontmostApp() = 0;
    virtual std::optional<std::int64_t> batteryLevel() = 0;
    // The loopback output devices the device's microphone may be played into.
    virtual std::map<std::uint32_t, std::string> loopbacks() = 0;
    // The virtual display this desktop can add to share; null where it cannot (X11). A
    // compositor that makes virtual monitors on request gives it here.
    virtual VirtualDisplays* virtualDisplays() { return nullptr; }
    bool offersExtraDisplay() { return virtualDisplays() != nullptr; }
};

}  // namespace tidewell
