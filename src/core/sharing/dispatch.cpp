// The messages of the session's device: picture and sound choices, keep-alive, files and the
// intercom whatever the switches say; remote control only through the two gates.
#include <algorithm>

#include "core/sharing/sharing.h"

namespace tidewell {

namespace {
// A key code above this is dropped without a reply, for plain and scoped keys alike: 127 is still
// posted, 128 is not.
constexpr std::uint16_t highestKeyCode = 127;
}  // namespace

// Messages of the first group are dealt with before the gates are looked at. What is left is
// input, which needs no waiting intercom channel, the allowed_ switch and a desktop that accepts
// synthetic input; otherwise it is dropped in silence.
void Sharing::handle(const Message& message) {
    if (!session_.link) return;
    if (handleFirstGroup(message)) return;

    const TalkChannel channel = parts_.intercom->channel();
    if (channel.id && channel.direction == TalkDirection::waiting) return;
    if (!allowed_ || !parts_.desktop.accessibility()) return;
    handleControl(message);
}

// The type held by the message picks the firstGroup instance, whose branch is chosen at compile
// time. A false result is what sends the message on to the gates in handle.
bool Sharing::handleFirstGroup(const Message& message) {
    return std::visit([this](const auto& m) { return firstGroup(m); }, message);
}

// True means that the message belongs to this group, not that something was done. A select for an
// unlisted display changes nothing, yet still returns true and so is not tried as remote control.
template <class T>
bool Sharing::firstGroup(const T& m) {
    (void)m;  // unused by the cases that are not in this group
    if constexpr (std::is_same_v<T, msg::cancelTransfer>) {
        // The ids must match, so a late cancel for an earlier file leaves the current transfer
        // alone.
        if (session_.transfer && session_.transfer->id() == m.transfer) session_.transfer.reset();
    } else if constexpr (std::is_same_v<T, msg::follow>) {
        session_.follow = m.on;
    } else if constexpr (std::is_same_v<T, msg::select>) {
        const bool listed = std::any_of(screens_.begin(), screens_.end(),
                                        [&](const Screen& screen) { return screen.id == m.display; });
        // The device may switch displays only while all of them are shared. setDisplay returns
        // early for the display already in use, so a repeated select does not restart the capture.
        if (sharingAll_ && listed) setDisplay(m.display);
    } else if constexpr (std::is_same_v<T, msg::quality>) {
        if (m.level != quality_) {
            quality_ = m.level;
            restart();
        }
    } else if constexpr (std::is_same_v<T, msg::paused>) {
        // Done on pausing but not on resuming, so that no button stays held down while the picture
        // stands still.
        if (m.on) releaseButton();
        session_.paused = m.on;
        restart();
    } else if constexpr (std::is_same_v<T, msg::sound>) {
        if (!m.on) {
            session_.sound = false;
            // Turning sound off needs no permission. Turning it on is ignored while the intercom
            // has a channel, and without audioAllowed_ it ends in a notice with session_.sound
            // left false.
            restart();
        } else if (!parts_.intercom->channel().id) {
            if (!audioAllowed_) send(msg::notice{std::string(text::enableAudio)});
            session_.sound = audioAllowed_;
            restart();
        }
    } else if constexpr (std::is_same_v<T, msg::ping>) {
        lastPing_ = parts_.loop.now();
        send(msg::pong{m.value});
    } else if constexpr (std::is_same_v<T, msg::offer>) {
        offer(m);
    } else if constexpr (std::is_same_v<T, msg::chunk>) {
        chunk(m);
    } else if constexpr (std::is_same_v<T, msg::audio>) {
        // Zero stands for no output device, and the samples are then dropped.
        if (micDevice_ != 0) parts_.player->play(m.samples, micDevice_);
    } else if constexpr (std::is_same_v<T, msg::intercom>) {
        // A message without a channel goes to the intercom whatever else is in use. One with a
        // channel gets a notice while the microphone output or the session's sound is on, and is
        // ignored when a channel already exists.
        if (!m.channel) {
            parts_.intercom->request(std::nullopt);
        } else if (micDevice_ != 0 || session_.sound) {
            send(msg::notice{std::string(text::intercomBlocked)});
        } else if (!parts_.intercom->channel().id) {
            releaseButton();
            parts_.intercom->request(m.channel);
        }
    } else if constexpr (std::is_same_v<T, msg::intercomVoice>) {
        parts_.intercom->receive(m.channel, m.samples);
    } else if constexpr (std::is_same_v<T, msg::jpegFallback>) {
        // The switch goes one way here, so a repeated fallback message does not restart the
        // capture again.
        if (session_.useVideo) {
            session_.useVideo = false;
            restart();
        }
    } else if constexpr (std::is_same_v<T, msg::frameSeen>) {
        if (session_.capture) session_.capture->acknowledge();
    } else {
        return false;
    }
    return true;
}

void Sharing::handleControl(const Message& message) {
    std::visit([this](const auto& m) { control(m); }, message);
}

// Runs only behind the gates in handle. A message type without a branch here does nothing.
template <class T>
void Sharing::control(const T& m) {
    (void)m;
    InputControl& input = *parts_.input;
    if constexpr (std::is_same_v<T, msg::pointer>) {
        input.pointer(m.action, m.x, m.y, display_);
        // Comes after the pointer call because reportPosition reads the injector's last move.
        reportPosition(m.action);
    } else if constexpr (std::is_same_v<T, msg::scopedKey>) {
        // The key is meant for one application, so it is posted only if that application is
        // frontmost at this moment and its name matches exactly. An empty name is refused first,
        // so it cannot match a nameless window.
        if (m.app.empty()) return;
        const auto front = parts_.desktop.frontmostApp();
        if (!front || front->empty() || *front != m.app) return;
        if (m.stroke.key <= highestKeyCode) input.key(m.stroke.key, m.stroke.modifiers);
    } else if constexpr (std::is_same_v<T, msg::key>) {
        if (m.code <= highestKeyCode) input.key(m.code, m.modifiers);
    } else if constexpr (std::is_same_v<T, msg::type>) {
        input.type(m.text);
    } else if constexpr (std::is_same_v<T, msg::action>) {
        // Of the actions, only copyText depends on the clipboard switch here; the others go
        // straight to the injector.
        if (m.command == SystemAction::copyText && !clipboard_) {
            send(msg::notice{std::string(text::enableClipboard)});
            return;
        }
        input.action(m.command, display_, replyOnSession());
    } else if constexpr (std::is_same_v<T, msg::open>) {
        openApp(m.app);
    } else if constexpr (std::is_same_v<T, msg::protectedEntry>) {
        const bool filled = input.fill(m.text, m.app);
        send(msg::notice{std::string(filled ? text::filled : text::fillDeclined)});
    }
}

// Tells a following device where the pointer is, at most once per positionInterval and only for
// moves. The move must lie on the shared display, because the result is a fraction of that
// display.
void Sharing::reportPosition(PointerAction action) {
    const double now = parts_.loop.uptime();
    if (action != PointerAction::move || !session_.follow || session_.paused || now - lastPosition_ < positionInterval) return;
    const auto move = parts_.input->lastMove();
    if (!move || move->display != display_) return;
    const auto bounds = parts_.desktop.bounds(display_);
    if (!bounds || !contains(*bounds, move->point)) return;
    // Stamped after the last check, so a move that is not reported does not use up the interval.
    lastPosition_ = now;
    // Takes the display's origin off first, since the point is in desktop coordinates. On a
    // display that starts at x 1920 and is 1280 wide, a point at 2560 gives 640 / 1280 = 0.5.
    const auto along = [](double at, std::int64_t start, std::int64_t length) {
        return (at - static_cast<double>(start)) / static_cast<double>(length);
    };
    send(msg::position{along(move->point.x, bounds->x, bounds->width),
                       along(move->point.y, bounds->y, bounds->height)});
}

void Sharing::openApp(const std::string& appId) { parts_.input->open(appId, replyOnSession()); }

// The reply is tied to the link that asked, not to whichever session is current later, so a late
// answer cannot reach another device.
InputControl::Reply Sharing::replyOnSession() const {
    // Held weakly: an answer that arrives after the session ended goes nowhere.
    return [link = std::weak_ptr<PeerLink>(session_.link)](Message reply) {
        if (auto session = link.lock()) session->sendPacket(Packet(std::move(reply)));
    };
}

void Sharing::offer(const msg::offer& offer) {
    if (!files_) {
        send(msg::transferFailed{offer.transfer, std::string(text::filesOff)});
        return;
    }
    // A new offer ends an unfinished earlier transfer, even if the new file then cannot be
    // received. One session has at most one transfer.
    session_.transfer.reset();
    try {
        session_.transfer = parts_.receiveFile(offer.name, offer.size, offer.transfer);
    } catch (...) {
        send(msg::transferFailed{offer.transfer, std::string(text::cannotReceive)});
        return;
    }
    // The count of 0 accepts the offer; later received messages carry the count after each append.
    send(msg::received{offer.transfer, 0});
}

void Sharing::chunk(const msg::chunk& chunk) {
    // Chunks can still be on their way after a cancel, a failure or a newer offer. They are
    // ignored without a reply.
    if (!files_ || !session_.transfer || session_.transfer->id() != chunk.transfer) return;
    try {
        session_.transfer->append(chunk.bytes);
    } catch (...) {
        session_.transfer.reset();
        send(msg::transferFailed{chunk.transfer, std::string(text::saveFileFailed)});
        return;
    }
    // Sent before the reset below, because the count is read from the transfer itself.
    send(msg::received{chunk.transfer, session_.transfer->count()});
    if (session_.transfer->count() == session_.transfer->size()) session_.transfer.reset();
}

}  // namespace tidewell
