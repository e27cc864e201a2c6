/*
 * Replaces the links, captures, input, sound, files and desktop around the controller with objects
 * that record calls and answer from plain fields. Tests set those fields to choose an answer or a
 * failure, then read the recorded lists and counters. Device traffic enters through FakePeerLink,
 * which hands it to the controller and collects what comes back until the link is closed. Work
 * that finishes later, such as launches and added displays, is kept as callbacks that the test
 * calls when it wants the result.
 */
#pragma once
// Fakes of the pieces the controller drives; each records what it was asked.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/sharing/parts.h"

namespace tidewell::testing {

// Once closed is set the link is dead in both directions: packets to send are dropped, deliveries
// are ignored, and further attempts to end it do nothing.
class FakePeerLink : public PeerLink {
public:
    FakePeerLink(std::shared_ptr<Connection> connection, Endpoint accepting)
        : connection(std::move(connection)), peer(std::move(accepting)) {}

    void start() override { ++starts; }
    void sendPacket(const Packet& packet) override {
        if (!closed) sent.push_back(packet);
    }
    // Records the reason in goodbye, while close() uses closedWith, so a test can tell a device
    // that was told from one that was dropped. The first ending wins; later calls change neither
    // field.
    void finish(const std::string& reason) override {
        if (closed) return;
        goodbye = reason;
        end(reason);
    }
    void close(const std::string& reason) override {
        if (closed) return;
        closedWith = reason;
        end(reason);
    }

    void readArrived() override {
        ++readArrivals;
        // The list is taken out before anything is delivered, so a message that arrives during the
        // loop waits for the next call and cannot disturb the iteration. If one message closes the
        // link, deliver() drops the rest.
        auto waiting = std::exchange(arrived, {});
        for (auto& message : waiting) deliver(std::move(message));
    }

    // The device sends.
    void deliver(Message message) {
        // Runs the controller's handling inside the call, so the replies it sends directly are in
        // sent on return.
        if (!closed) receive(Packet(std::move(message)));
    }
    // The device sent this, but it is read only when the controller asks for what has arrived.
    void arrive(Message message) { arrived.push_back(std::move(message)); }
    // Sends a picture frame in the direction in which a device normally sends messages.
    void deliverFrame() {
        if (!closed) receive(Packet(Frame{{0x48, 1, 2}}));
    }
    // The connection ends by itself (the device went away).
    void vanish() {
        // Reaches the controller through the same ended callback as the other endings but sets
        // neither goodbye nor closedWith.
        if (!closed) end("Connection ended.");
    }

    // Every message sent so far of one case.
    template <class T>
    std::vector<T> sentOf() const {
        std::vector<T> found;
        for (const auto& packet : sent) {
            // message() is null for a packet that holds a frame, so frames are skipped here and
            // counted by frames() instead.
            if (const Message* message = packet.message()) {
                if (const T* value = std::get_if<T>(message)) found.push_back(*value);
            }
        }
        return found;
    }
    std::vector<Message> messages() const {
        std::vector<Message> found;
        for (const auto& packet : sent) {
            if (const Message* message = packet.message()) found.push_back(*message);
        }
        return found;
    }
    std::size_t frames() const {
        std::size_t count = 0;
        // The comparison adds 1 for a frame and 0 for a message.
        for (const auto& packet : sent) count += packet.frame() != nullptr;
        return count;
    }

    std::shared_ptr<Connection> connection;
    Endpoint peer;
    int starts = 0;
    int readArrivals = 0;
    // Messages that have reached this side but are unread; readArrived() empties the list.
    std::vector<Message> arrived;
    bool closed = false;
    // Stays at 0 or 1, because the callers of end() check closed first.
    int endings = 0;
    std::optional<std::string> goodbye;     // finish() on a live link: the device is told
    std::optional<std::string> closedWith;  // close(): dropped, nothing sent
    std::vector<Packet> sent;

private:
    void end(const std::string& reason) {
        // Set before the callback runs, so a controller that closes or sends on this link while
        // handling its end changes nothing and cannot recurse.
        closed = true;
        ++endings;
        ended(reason);
    }
};

// Counts stops and acknowledgements and keeps the settings of each start. The harness makes a new
// object for each capture asked for, so a restart shows up as another entry in its captures list.
class FakeCapture : public CaptureRun {
public:
    struct Start {
        std::uint32_t display;
        Quality quality;
        bool sound;
        bool useVideo;
        bool operator==(const Start&) const = default;
    };
    void start(std::uint32_t display, Quality quality, bool sound, bool useVideo) override {
        starts.push_back({display, quality, sound, useVideo});
    }
    void stop() override { ++stops; }
    void acknowledge() override { ++acknowledged; }

    std::vector<Start> starts;
    int stops = 0;
    int acknowledged = 0;
};

// Splits its records in two: pointer events, counted by gestures() and releases(), and the other
// requests, counted by pressed(). Together they show whether a message had any effect.
class FakeInput : public InputControl {
public:
    struct Pointer {
        PointerAction action;
        double x, y;
        std::uint32_t display;
        bool operator==(const Pointer&) const = default;
    };
    void pointer(PointerAction action, double x, double y, std::uint32_t display) override {
        pointers.push_back({action, x, y, display});
        // Stays empty until a move arrives while moveTo is set; other pointer actions leave the
        // last move as it was.
        if (action == PointerAction::move && moveTo) lastMove_ = moveTo;
    }
    std::optional<PointerMove> lastMove() const override { return lastMove_; }
    void key(std::uint16_t code, std::int64_t modifiers) override {
        // Throws before recording, so a failed key does not appear in keys.
        if (keyFails) throw std::runtime_error("the event could not be posted");
        keys.push_back({code, modifiers});
    }
    void type(std::string_view text) override { typed.emplace_back(text); }
    void action(SystemAction action, std::uint32_t display, const Reply& reply) override {
        actions.push_back({action, display});
        // Replies during the call, unlike open(), which stores its reply for the test to call
        // later.
        if (actionReply) reply(*actionReply);
    }
    void open(const std::string& appId, Reply reply) override { opens.push_back({appId, std::move(reply)}); }
    bool fill(std::string_view text, std::string_view app) override {
        // Recorded even when fillSucceeds is false, so a declined fill still counts in pressed().
        fills.emplace_back(text, app);
        return fillSucceeds;
    }

    std::size_t pressed() const {
        return keys.size() + typed.size() + actions.size() + fills.size() + opens.size();
    }
    std::size_t gestures() const {
        std::size_t count = 0;
        for (const auto& p : pointers) count += p.action != PointerAction::up;
        return count;
    }
    // Up events are what gestures() leaves out: move, click, up gives 3 - 2 = 1 release.
    std::size_t releases() const { return pointers.size() - gestures(); }

    std::vector<Pointer> pointers;
    std::vector<KeyStroke> keys;
    std::vector<std::string> typed;
    std::vector<std::pair<SystemAction, std::uint32_t>> actions;
    std::vector<std::pair<std::string, std::string>> fills;
    std::optional<Message> actionReply;
    bool fillSucceeds = true;
    bool keyFails = false;
    std::vector<std::pair<std::string, Reply>> opens;
    std::optional<PointerMove> moveTo;              // where moves take the pointer

private:
    std::optional<PointerMove> lastMove_;
};

// Looks locations up in byId and starts nothing. An id that was not registered gives no location.
class FakeLauncher : public AppLauncher {
public:
    std::optional<std::string> find(const std::string& desktopId) override {
        auto found = byId.find(desktopId);
        if (found == byId.end()) return std::nullopt;
        return found->second;
    }
    void launch(const std::string& location, Launched done) override {
        launched.push_back(location);
        // Stored in step with launched, so the same index gives a location and its callback.
        completions.push_back(std::move(done));
    }

    std::map<std::string, std::string> byId;  // desktop entry id -> location
    std::vector<std::string> launched;
    std::vector<Launched> completions;
};

class FakeSound : public SoundOutput {
public:
    void play(const Bytes& samples, std::uint32_t device) override { played.push_back({samples, device}); }
    void reset() override { ++resets; }
    std::vector<std::pair<Bytes, std::uint32_t>> played;
    int resets = 0;
};

// The channel changes when a test sets current or when stop() resets it. A request is recorded but
// does not start an exchange.
class FakeIntercom : public IntercomControl {
public:
    TalkChannel channel() const override { return current; }
    void request(const std::optional<Uuid>& id) override { requests.push_back(id); }
    void receive(const Uuid& id, const Bytes& samples) override { voices.push_back({id, samples}); }
    void stop(const std::string& issue) override {
        stops.push_back(issue);
        current = TalkChannel{};
    }
    TalkChannel current;
    std::vector<std::optional<Uuid>> requests;
    std::vector<std::pair<Uuid, Bytes>> voices;
    std::vector<std::string> stops;
};

// Keeps a byte count instead of contents, which is enough to test the limits of a transfer.
class FakeFile : public IncomingFile {
public:
    FakeFile(Uuid id, std::int64_t size) : id_(id), size_(size) {}
    // Tells the holders of the flag that the last reference to the file was let go.
    ~FakeFile() override { *gone = true; }
    const Uuid& id() const override { return id_; }
    std::int64_t size() const override { return size_; }
    std::int64_t count() const override { return count_; }
    void append(std::span<const std::uint8_t> bytes) override {
        // The check comes before the count changes. With a size of 10, chunks of 4 and 6 fit
        // exactly, and one more byte would make 11 and throws. An empty chunk throws as well.
        if (bytes.empty() || count_ + static_cast<std::int64_t>(bytes.size()) > size_) {
            throw std::runtime_error("too many bytes");
        }
        count_ += static_cast<std::int64_t>(bytes.size());
    }
    // Shared with the harness, because the flag has to be read after this object is gone.
    std::shared_ptr<bool> gone = std::make_shared<bool>(false);

private:
    Uuid id_;
    std::int64_t size_;
    std::int64_t count_ = 0;
};

// A desktop's own extra display: added when asked, answered when the test says.
class FakeVirtualDisplays : public VirtualDisplays {
public:
    bool present() const override { return added; }
    void add(std::function<void(const std::optional<std::string>&)> done) override {
        ++adds;
        pending.push_back(std::move(done));
    }
    void remove() override {
        ++removals;
        added = false;
    }
    // Completes the oldest add: the display is listed, or `error` says why not.
    void answer(const std::optional<std::string>& error = std::nullopt) {
        // Needs at least one pending add. The callback is moved out and erased before it runs, so
        // it may ask for another display, and added is already up to date when it looks at
        // present().
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        added = !error;
        done(error);
    }

    bool added = false;
    int adds = 0;
    int removals = 0;
    std::vector<std::function<void(const std::optional<std::string>&)>> pending;
};

class FakeDesktop : public DesktopState {
public:
    std::vector<Screen> screens() override {
        // Counted before the failure, so polls includes the attempts that threw.
        ++polls;
        if (fails) throw std::runtime_error("the display server went away");
        return displays;
    }
    // The first listed display is the main one, and 0 stands for none.
    std::uint32_t mainDisplay() override { return displays.empty() ? 0 : displays.front().id; }
    std::optional<Rect> bounds(std::uint32_t display) override {
        auto found = rectangles.find(display);
        if (found == rectangles.end()) return std::nullopt;
        return found->second;
    }
    bool screenAccess() override { return screen; }
    bool accessibility() override { return trusted; }
    std::optional<std::string> frontmostApp() override { return frontmost; }
    std::optional<std::int64_t> batteryLevel() override { return battery; }
    std::map<std::uint32_t, std::string> loopbacks() override { return loopbackDevices; }
    VirtualDisplays* virtualDisplays() override { return own; }

    std::vector<Screen> displays{{1, "Built-in", 1440, 900}, {2, "Side", 1920, 1080}};
    // Kept apart from displays, so a test that adds a display must fill both. The second begins at
    // x = 1440, where the first one ends.
    std::map<std::uint32_t, Rect> rectangles{{1, {0, 0, 1440, 900}}, {2, {1440, 0, 1920, 1080}}};
    bool screen = true;
    bool trusted = true;
    std::optional<std::string> frontmost = std::string("Files");
    std::optional<std::int64_t> battery = 80;
    std::map<std::uint32_t, std::string> loopbackDevices{{7, "BlackHole 2ch"}};
    int polls = 0;
    bool fails = false;
    VirtualDisplays* own = nullptr;  // the desktop's own extra display, where it has one
};

}  // namespace tidewell::testing
