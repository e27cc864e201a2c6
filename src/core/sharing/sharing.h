#pragma once
// The one controller of the host: listeners, pending connections, the one session, pairing,
// message dispatch, settings and the one-second upkeep. Lives on the main thread for the life of
// the process; every view reads its fields and re-reads them when told they changed.
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/clipboard.h"
#include "core/platform/loop.h"
#include "core/platform/network.h"
#include "core/platform/sleep_inhibitor.h"
#include "core/platform/url_opener.h"
#include "core/protocol/message.h"
#include "core/protocol/records.h"
#include "core/sharing/admission.h"
#include "core/sharing/parts.h"
#include "core/sharing/texts.h"

namespace tidewell {

// The observable fields; a change notification carries the set of those that changed.
enum class Field {
    peers, invite, confirmationCode, request, active, sharing, allowed, clipboard, files,
    audioAllowed, awake, display, screens, screenAccess, accessibility, message, route, seconds,
    sharingAll, micDevice, intercom, extraDisplay, granting,
    count_  // not a field
};
using Fields = std::bitset<static_cast<std::size_t>(Field::count_)>;
inline Fields fields(std::initializer_list<Field> list) {
    Fields set;
    for (Field f : list) set.set(static_cast<std::size_t>(f));
    return set;
}
inline bool has(const Fields& set, Field f) { return set.test(static_cast<std::size_t>(f)); }

// Everything outside the controller that it calls. The objects must outlive the controller;
// shared pieces (input, player, intercom) are owned together with it.
struct SharingParts {
    Loop& loop;
    Network& network;
    LinkFactory makeLink;
    // Loads the stored identity (creating one the first time); throws when it cannot.
    std::function<HostKeys()> loadIdentity;
    // A throw-away identity for loopback test mode; throws when it cannot be built.
    std::function<HostKeys()> makeIdentity;
    DesktopState& desktop;
    Clipboard& clipboard;
    SleepInhibitor& inhibitor;
    UrlOpener& urls;
    AppLauncher& applications;
    CaptureRunFactory makeCapture;
    FileFactory receiveFile;
    std::shared_ptr<InputControl> input;
    std::shared_ptr<SoundOutput> player;
    std::shared_ptr<IntercomControl> intercom;
    // The network host name new invitations carry by default.
    std::string hostName;
    // The computer's name shown to devices; "My Mac" stands in when empty.
    std::string computerName;
    // The virtual-display application: its desktop entry id, and where to get it otherwise.
    std::string extraDisplayApp = "deskpad.desktop";
    std::string extraDisplayPage = "https://github.com/Stengo/DeskPad";
    // Draws the user's attention when a device asks to pair (a window alert, a terminal bell).
    std::function<void()> requestAttention = [] {};
};

// What belongs to the one running session and ends with it; a fresh one is how it starts.
struct Session {
    std::shared_ptr<PeerLink> link;
    std::shared_ptr<CaptureRun> capture;
    std::shared_ptr<IncomingFile> transfer;
    std::optional<Snapshot> lastSnapshot;
    bool paused = true;
    bool sound = false;
    bool useVideo = true;
    bool follow = false;
};

class Sharing : public std::enable_shared_from_this<Sharing> {
public:
    // Reads the paired devices (throws when they cannot be read).
    using Read = std::function<std::vector<Endpoint>()>;
    // Persists the paired devices (throws when it cannot).
    using Write = std::function<void(const std::vector<Endpoint>&)>;
    using Observer = std::function<void(const Fields& changed)>;

    static constexpr double pollInterval = 1.0;
    static constexpr double firstMessageTimeout = 16.0;
    static constexpr std::size_t maxPending = 8;
    static constexpr std::size_t maxPendingPerAddress = 2;
    static constexpr double pingTimeout = 18.0;
    static constexpr double invitationLifetime = 120.0;
    static constexpr double refusedDropDelay = 0.5;
    static constexpr double grantDropDelay = 2.0;
    static constexpr double positionInterval = 1.0 / 30.0;
    static constexpr std::size_t requestNameLength = 50;

    // Reads the peers once, polls once and starts the one-second poll (not in local test mode).
    static std::shared_ptr<Sharing> create(SharingParts parts, Read read, Write write,
                                           bool localTest);
    ~Sharing();
    Sharing(const Sharing&) = delete;
    Sharing& operator=(const Sharing&) = delete;

    // --- change notifications: once per main-loop turn, with every field changed in it ---
    class Subscription {
    public:
        Subscription() = default;
        Subscription(std::weak_ptr<Sharing> owner, std::uint64_t id) : owner_(std::move(owner)), id_(id) {}
        Subscription(Subscription&& other) noexcept { *this = std::move(other); }
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription() { reset(); }
        void reset();

    private:
        std::weak_ptr<Sharing> owner_;
        std::uint64_t id_ = 0;
    };
    // Keep the subscription as long as the observer should be called.
    [[nodiscard]] Subscription observe(Observer observer);

    // --- sharing on and off ---
    void start();
    void stop();
    // Ends the running session ("Disconnect"): goodbye to the device, then clean().
    void endSession();
    // Releases everything that belongs to a session; sends nothing.
    void clean();

    // --- pairing ---
    void newInvite();
    void approve();
    void cancelPair();
    void copyPairingCode();
    // "tidewell:2:" and the Base64 of the invitation's JSON; empty without an invitation.
    std::string pairingCode() const;

    // --- device management and settings ---
    void revoke(const Endpoint& peer);
    // Adds the desktop's own extra display, or removes it when it is there; where the desktop
    // has none, launches the helper program that makes one (or opens its page).
    void extraDisplay();
    bool extraDisplayAdded() const;
    void setAllowed(bool value);
    void setClipboard(bool value);
    void setFiles(bool value);
    void setAudioAllowed(bool value);
    void setAwake(bool value);
    void setDisplay(std::uint32_t value);
    void setSharingAll(bool value);
    void setMicDevice(std::uint32_t value);
    void setRoute(std::string value);

    // --- upkeep ---
    void restart();
    void update();
    void refresh();

    // One message of the session's device.
    void handle(const Message& message);

    // --- observable state ---
    const std::vector<Endpoint>& peers() const { return peers_; }
    const std::optional<Endpoint>& invite() const { return invite_; }
    const std::string& confirmationCode() const { return confirmationCode_; }
    const std::optional<std::string>& request() const { return request_; }
    // Tells pairing requests apart: a new number for every accepted request, so an answer can
    // be kept to the request it was given for even when another one took its place.
    std::uint64_t requestNumber() const { return requestNumber_; }
    // An approved device waits for its grant (the device's own listener is being opened); ends
    // with the grant, or without one when the device leaves or pairing is cancelled meanwhile.
    bool granting() const { return pairing_ && !request_; }
    const std::optional<Endpoint>& active() const { return active_; }
    bool sharing() const { return sharing_; }
    bool allowed() const { return allowed_; }
    bool clipboard() const { return clipboard_; }
    bool files() const { return files_; }
    bool audioAllowed() const { return audioAllowed_; }
    bool awake() const { return awake_; }
    std::uint32_t display() const { return display_; }
    const std::vector<Screen>& screens() const { return screens_; }
    bool screenAccess() const { return screenAccess_; }
    bool accessibility() const { return accessibility_; }
    const std::string& message() const { return message_; }
    const std::string& route() const { return route_; }
    std::int64_t seconds() const { return seconds_; }
    bool sharingAll() const { return sharingAll_; }
    std::uint32_t micDevice() const { return micDevice_; }
    TalkChannel intercomChannel() const { return parts_.intercom->channel(); }

    // --- read-only state of the running session, for views and tests ---
    bool loaded() const { return loaded_; }
    bool localTest() const { return localTest_; }
    const std::string& name() const { return name_; }
    bool paused() const { return session_.paused; }
    bool sound() const { return session_.sound; }
    bool useVideo() const { return session_.useVideo; }
    bool follow() const { return session_.follow; }
    Quality quality() const { return quality_; }
    bool keepingAwake() const { return activity_ != nullptr; }
    std::size_t pendingCount() const { return pending_.size(); }
    bool listening(const Uuid& endpoint) const { return listeners_.count(endpoint) != 0; }
    IntercomControl& intercom() { return *parts_.intercom; }

private:
    Sharing(SharingParts parts, Write write, bool localTest);
    void construct(const Read& read);
    void poll();  // refresh() from the timer: a failing desktop query waits for the next second

    // notifications
    void changed(Field field);
    void flushChanges();
    template <class T>
    void clear(std::optional<T>& slot, Field field) {
        if (!slot) return;
        slot.reset();
        changed(field);
    }
    template <class T>
    void assign(T& slot, T value, Field field) {
        if (slot == value) return;
        slot = std::move(value);
        changed(field);
    }

    // listeners and links (sessions.cpp)
    // What a listener serves: the paired devices, or the one device an invitation is for.
    enum class Serving { paired, invitation };
    using Ready = std::function<void(const Endpoint&)>;
    void listen(const Endpoint& endpoint, Serving serving, Ready ready);
    void listenerState(const std::weak_ptr<Listener>& listener, const Endpoint& endpoint,
                       Serving serving, const Ready& ready, const Listener::Event& event);
    void newConnection(const std::weak_ptr<Listener>& listener, const Endpoint& endpoint,
                       Serving serving, std::shared_ptr<Connection> connection);
    void accept(std::shared_ptr<Connection> connection, const Endpoint& peer, Serving serving,
                const std::string& address);
    void route(const std::shared_ptr<PeerLink>& link, const Uuid& key, const Endpoint& peer,
               Serving serving, const Packet& packet);
    void startSession(const std::shared_ptr<PeerLink>& link, Endpoint peer);
    void dropLater(std::shared_ptr<PeerLink> link, double delay);
    static void drop(PeerLink& link);
    // Runs the action after the delay unless the controller is gone or it is cancelled first.
    std::uint64_t later(double delay, std::function<void(Sharing&)> action);
    void cancelLater(std::uint64_t id) { delayed_.erase(id); }
    // Takes a link out of the pending table, with its first-message timer.
    void unpend(std::map<Uuid, std::shared_ptr<PeerLink>>::iterator entry);
    void cancelListener(const Uuid& endpoint);
    void applyActivityRule();
    void send(const Message& message);
    // Lets go of a button the device holds down on the selected display.
    void releaseButton();

    // pairing (pairing.cpp)
    void setInvite(std::optional<Endpoint> value);
    void pairRequest(const std::shared_ptr<PeerLink>& link, const Endpoint& served,
                     const msg::pair& pair);
    void granted(const std::weak_ptr<PeerLink>& link, const Uuid& invitation, const Endpoint& device);
    // The pairing link is no longer waited on (granted, declined, or gone).
    void forgetPairing();

    // dispatch (dispatch.cpp)
    bool handleFirstGroup(const Message& message);
    template <class T>
    bool firstGroup(const T& message);
    template <class T>
    void control(const T& message);
    void handleControl(const Message& message);
    void reportPosition(PointerAction action);
    void openApp(const std::string& appId);
    InputControl::Reply replyOnSession() const;
    void offer(const msg::offer& offer);
    void chunk(const msg::chunk& chunk);

    SharingParts parts_;
    Write write_;
    const bool localTest_;
    const std::string name_;

    // observable
    std::vector<Endpoint> peers_;
    std::optional<Endpoint> invite_;
    std::string confirmationCode_;
    std::optional<std::string> request_;
    std::uint64_t requestNumber_ = 0;
    std::optional<Endpoint> active_;
    bool sharing_ = false;
    bool allowed_ = false;
    bool clipboard_ = false;
    bool files_ = false;
    bool audioAllowed_ = false;
    bool awake_ = true;
    std::uint32_t display_ = 0;
    std::vector<Screen> screens_;
    bool screenAccess_ = false;
    bool accessibility_ = false;
    std::string message_;
    std::string route_;
    std::int64_t seconds_ = 0;
    bool sharingAll_ = false;
    std::uint32_t micDevice_ = 0;

    // not observable
    std::optional<std::int64_t> pasteChange_;
    std::optional<HostKeys> identity_;
    std::optional<Uuid> ticketID_;
    std::unique_ptr<SleepInhibitor::Token> activity_;
    bool keepAwakeRefusalShown_ = false;
    std::map<Uuid, std::shared_ptr<PeerLink>> pending_;
    Admission admission_{maxPending, maxPendingPerAddress};  // the remote address of each pending link
    std::map<Uuid, std::shared_ptr<Listener>> listeners_;
    Session session_;
    std::shared_ptr<PeerLink> pairing_;
    double lastPosition_ = 0;
    Quality quality_ = Quality::balanced;
    bool loaded_ = false;
    double expiry_ = 0;  // wall clock; the distant past
    double lastPing_ = 0;

    // timers held for the controller's lifetime; each action re-checks what it refers to
    std::unique_ptr<Timer> poll_;
    std::map<std::uint64_t, std::unique_ptr<Timer>> delayed_;
    std::uint64_t nextDelayed_ = 1;
    std::map<Uuid, std::uint64_t> firstMessageTimers_;  // by pending key
    std::map<std::uint64_t, Observer> observers_;
    std::uint64_t nextObserver_ = 1;
    Fields unsent_;
    bool flushPosted_ = false;
};

// A QR code as plain pixels: one byte per pixel, 0 black, 255 white, rows top to bottom.
struct QrImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};
// The text as a QR code, error correction level M, 6 pixels per module, with the standard quiet
// zone; none when the text does not fit in a QR code.
std::optional<QrImage> qr(const std::string& text);

// The pairing code text of an invitation.
std::string pairingCodeText(const Endpoint& invite);

}  // namespace tidewell
