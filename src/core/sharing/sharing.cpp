// Construction, change notifications, starting and stopping, and the end of a session.
#include "core/sharing/sharing.h"

#include <algorithm>
#include <utility>

#include "core/platform/weakly.h"
#include "core/sharing/texts.h"

namespace tidewell {

Sharing::Subscription& Sharing::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        owner_ = std::exchange(other.owner_, {});
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void Sharing::Subscription::reset() {
    if (auto owner = owner_.lock()) owner->observers_.erase(id_);
    owner_.reset();
    id_ = 0;
}

std::shared_ptr<Sharing> Sharing::create(SharingParts parts, Read read, Write write, bool localTest) {
    std::shared_ptr<Sharing> sharing(new Sharing(std::move(parts), std::move(write), localTest));
    sharing->construct(read);
    return sharing;
}

Sharing::Sharing(SharingParts parts, Write write, bool localTest)
    : parts_(std::move(parts)),
      write_(std::move(write)),
      localTest_(localTest),
      name_(parts_.computerName.empty() ? std::string("My Mac") : parts_.computerName) {
    display_ = parts_.desktop.mainDisplay();
    lastPing_ = parts_.loop.now();
}

Sharing::~Sharing() = default;

void Sharing::construct(const Read& read) {
    std::weak_ptr<Sharing> self = weak_from_this();
    parts_.intercom->update = [self] {
        if (auto sharing = self.lock()) {
            sharing->changed(Field::intercom);
            sharing->update();
        }
    };
    parts_.intercom->send = weakly(self, &Sharing::send);

    route_ = parts_.hostName;
    try {
        peers_ = read();
        loaded_ = true;
    } catch (...) {
        message_ = text::keychainLocked;
    }

    if (localTest_) {
        route_ = "127.0.0.1";
        setAwake(false);
        return;
    }
    poll();
    poll_ = parts_.loop.every(pollInterval, weakly(self, &Sharing::poll));
}

void Sharing::poll() {
    try {
        refresh();
    } catch (const std::exception&) {
        // A desktop query that failed this time; the next poll asks again.
    }
}

Sharing::Subscription Sharing::observe(Observer observer) {
    const std::uint64_t id = nextObserver_++;
    observers_[id] = std::move(observer);
    return Subscription(weak_from_this(), id);
}

void Sharing::changed(Field field) {
    unsent_.set(static_cast<std::size_t>(field));
    if (flushPosted_) return;
    flushPosted_ = true;
    parts_.loop.post(weakly(weak_from_this(), &Sharing::flushChanges));
}

void Sharing::flushChanges() {
    flushPosted_ = false;
    const Fields changes = std::exchange(unsent_, Fields{});
    if (changes.none()) return;
    // An observer may subscribe or unsubscribe others while being told.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, observer] : observers_) ids.push_back(id);
    for (std::uint64_t id : ids) {
        auto found = observers_.find(id);
        if (found == observers_.end()) continue;
        Observer observer = found->second;
        observer(changes);
    }
}

std::uint64_t Sharing::later(double delay, std::function<void(Sharing&)> action) {
    const std::uint64_t id = nextDelayed_++;
    // Both loops let a timer's handle go inside its own action, so the entry leaves at once.
    delayed_[id] = parts_.loop.after(delay, [self = weak_from_this(), id, action = std::move(action)] {
        auto sharing = self.lock();
        if (!sharing) return;
        auto held = sharing->delayed_.extract(id);
        action(*sharing);
    });
    return id;
}

void Sharing::start() {
    if (sharing_ || !loaded_) return;
    if (!localTest_ && screens_.empty()) return;
    if (!identity_) {
        try {
            identity_ = localTest_ ? parts_.makeIdentity() : parts_.loadIdentity();
        } catch (...) {
            assign(message_, std::string(text::identityUnavailable), Field::message);
            return;
        }
    }
    const bool pinsMatch = std::all_of(peers_.begin(), peers_.end(), [this](const Endpoint& peer) {
        return peer.pin == identity_->pin;
    });
    if (!pinsMatch) {
        assign(message_, std::string(text::identityChanged), Field::message);
        return;
    }
    assign(message_, std::string(), Field::message);
    assign(sharing_, true, Field::sharing);
    const std::vector<Endpoint> devices = peers_;
    for (const Endpoint& peer : devices) listen(peer, Serving::paired, nullptr);
    if (peers_.empty()) newInvite();
    applyActivityRule();  // last: opening the invitation clears the message a refusal sets
}

void Sharing::stop() {
    const bool wasSharing = sharing_;
    assign(sharing_, false, Field::sharing);
    cancelPair();
    endSession();
    // The extra display the desktop made for this sharing goes with it.
    if (VirtualDisplays* own = parts_.desktop.virtualDisplays(); wasSharing && own && own->present()) {
        own->remove();
        changed(Field::extraDisplay);
    }
    const auto open = std::exchange(listeners_, {});  // a cancel may report back synchronously
    for (const auto& [id, listener] : open) listener->cancel();
    const auto waiting = pending_;  // each drop's ended callback removes its own entry
    for (const auto& [key, link] : waiting) drop(*link);
    applyActivityRule();
}

void Sharing::endSession() {
    if (auto link = session_.link) link->finish(std::string(text::sessionEnded));
    clean();
}

void Sharing::clean() {
    releaseButton();
    // Out first, so that nothing stopped below can still reach the device.
    const Session ended = std::exchange(session_, Session{});
    if (ended.capture) ended.capture->stop();
    parts_.player->reset();
    parts_.intercom->stop("");
    clear(active_, Field::active);
}

void Sharing::applyActivityRule() {
    activity_.reset();
    if (!awake_ || !sharing_) return;
    activity_ = parts_.inhibitor.begin(std::string(text::activityReason));
    // Said once: a system without the lock refuses it every time sharing starts.
    if (!activity_ && !keepAwakeRefusalShown_) {
        keepAwakeRefusalShown_ = true;
        assign(message_, std::string(text::keepAwakeRefused), Field::message);
    }
}

void Sharing::send(const Message& message) {
    if (session_.link) session_.link->sendPacket(Packet(message));
}

void Sharing::releaseButton() { parts_.input->pointer(PointerAction::up, 0, 0, display_); }

void Sharing::drop(PeerLink& link) { link.close(std::string(text::disconnected)); }

}  // namespace tidewell
