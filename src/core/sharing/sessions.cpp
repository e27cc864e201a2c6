// Listeners, the admission of connections, the routing of their first message and the start of
// a session.
#include <algorithm>

#include "core/protocol/packet.h"
#include "core/sharing/sharing.h"

namespace tidewell {

// Failure is reported through message_ alone, and ready is then not called. On success the port
// becomes known only later, in listenerState.
void Sharing::listen(const Endpoint& endpoint, Serving serving, Ready ready) {
    if (!identity_) {
        assign(message_, std::string(PacketFailure().what()), Field::message);
        return;
    }
    ListenerParameters parameters;
    parameters.port = endpoint.port;
    parameters.loopbackOnly = localTest_;
    parameters.identity = identity_->tls;
    std::shared_ptr<Listener> listener;
    try {
        // Opened before the old listener of this endpoint is cancelled, so a failure here leaves
        // the old one in place.
        listener = parts_.network.listen(parameters);
    } catch (const std::exception& error) {
        assign(message_, std::string(error.what()), Field::message);
        return;
    }
    cancelListener(endpoint.id);  // never two listeners for one endpoint
    listeners_[endpoint.id] = listener;

    // The handlers are stored in the listener, so a strong pointer to it would keep it alive for
    // good. The weak one also lets them check whether this listener is still the current one.
    std::weak_ptr<Sharing> self = weak_from_this();
    std::weak_ptr<Listener> weakListener = listener;
    listener->setStateHandler([self, weakListener, endpoint, serving, ready](const Listener::Event& event) {
        if (auto sharing = self.lock()) sharing->listenerState(weakListener, endpoint, serving, ready, event);
    });
    listener->setNewConnectionHandler(
        [self, weakListener, endpoint, serving](std::shared_ptr<Connection> connection) {
            if (auto sharing = self.lock()) {
                sharing->newConnection(weakListener, endpoint, serving, std::move(connection));
            } else {
                connection->cancel();
            }
        });
    listener->start();
}

// Acts only on the listener now registered for the endpoint; events from one that was replaced or
// cancelled are ignored.
void Sharing::listenerState(const std::weak_ptr<Listener>& weakListener, const Endpoint& endpoint,
                            Serving serving, const Ready& ready, const Listener::Event& event) {
    auto listener = weakListener.lock();
    if (!listener || !sharing_) return;
    auto entry = listeners_.find(endpoint.id);
    if (entry == listeners_.end() || entry->second != listener) return;

    switch (event.state) {
        case Listener::State::failed:
            assign(message_, std::string(text::listenFailed) + endpoint.name + ". " + event.error,
                   Field::message);
            // Erased before cancel, so a cancelled event that follows finds no entry and stops at
            // the check above.
            listeners_.erase(entry);
            listener->cancel();
            return;
        case Listener::State::ready: {
            if (!event.port) return;
            // The captured endpoint still has the port it was asked with, which is 0 for
            // invitations and newly approved devices.
            Endpoint ready_endpoint = endpoint;
            ready_endpoint.port = *event.port;
            if (serving == Serving::invitation) {
                // The invitation was withdrawn or replaced while its listener was opening, so it
                // must not be shown.
                if (ticketID_ != endpoint.id) {
                    listeners_.erase(entry);
                    listener->cancel();
                    return;
                }
                setInvite(ready_endpoint);
                assign(seconds_, static_cast<std::int64_t>(invitationLifetime), Field::seconds);
                // The lifetime runs from the moment the invitation can be used, not from when it
                // was asked for.
                expiry_ = parts_.loop.now() + invitationLifetime;
            }
            // Kept last: for a new device this leads to granted, which may cancel this very
            // listener and so make entry invalid.
            if (ready) ready(ready_endpoint);
            return;
        }
        case Listener::State::cancelled:
            return;
    }
}

// Decides whether a connection gets a place among the pending links. It is cancelled outright when
// its listener is no longer current or sharing is off.
void Sharing::newConnection(const std::weak_ptr<Listener>& weakListener, const Endpoint& endpoint,
                            Serving serving, std::shared_ptr<Connection> connection) {
    auto listener = weakListener.lock();
    auto entry = listeners_.find(endpoint.id);
    const bool current = listener && entry != listeners_.end() && entry->second == listener;
    if (!current || !sharing_) {
        connection->cancel();
        return;
    }
    const std::string address = connection->remoteAddress();
    const Admission::Verdict verdict = admission_.consider(address);
    if (verdict.evict) {
        // Its ended callback gives the place back.
        if (auto oldest = pending_.find(*verdict.evict); oldest != pending_.end()) drop(*oldest->second);
    }
    // The size is checked again after an eviction, so pending_ stays within maxPending even if the
    // evicted link has not given its place back.
    if (!verdict.admit || pending_.size() >= maxPending) {
        connection->cancel();
        return;
    }
    accept(std::move(connection), endpoint, serving, address);
}

void Sharing::accept(std::shared_ptr<Connection> connection, const Endpoint& peer, Serving serving,
                     const std::string& address) {
    auto link = parts_.makeLink(std::move(connection), peer);
    // One endpoint can have several connections waiting, so each gets a key of its own instead of
    // the endpoint's id.
    const Uuid key = Uuid::random();
    pending_[key] = link;
    admission_.add(key, address);

    std::weak_ptr<Sharing> self = weak_from_this();
    std::weak_ptr<PeerLink> weakLink = link;
    // One callback serves the link through its whole life. It compares the link with the pending
    // entry, the session and the pairing, and clears just the roles that it still holds.
    link->ended = [self, weakLink, key](const std::string&) {
        auto sharing = self.lock();
        auto ending = weakLink.lock();
        if (!sharing || !ending) return;
        auto entry = sharing->pending_.find(key);
        if (entry != sharing->pending_.end() && entry->second == ending) sharing->unpend(entry);
        if (ending == sharing->session_.link) sharing->clean();
        if (ending == sharing->pairing_) {
            sharing->forgetPairing();
            sharing->clear(sharing->request_, Field::request);
        }
    };
    // Limits how long a connection may hold a place without sending a message. unpend cancels the
    // timer once the first message is routed.
    firstMessageTimers_[key] = later(firstMessageTimeout, [weakLink, key](Sharing& sharing) {
        auto waiting = weakLink.lock();
        auto entry = sharing.pending_.find(key);
        if (waiting && entry != sharing.pending_.end() && entry->second == waiting) drop(*waiting);
    });
    // The link owns this callback, so it is captured weakly; a strong pointer would make the link
    // keep itself alive.
    link->receive = [self, weakLink, key, peer, serving](Packet packet) {
        auto sharing = self.lock();
        auto receiving = weakLink.lock();
        if (!sharing || !receiving) {
            if (receiving) drop(*receiving);
            return;
        }
        try {
            sharing->route(receiving, key, peer, serving, packet);
        } catch (const std::exception&) {
            drop(*receiving);  // whatever went wrong with this device's message ends only its link
        }
    };
    link->start();
}

// A link sends one message while pending, which decides what it becomes: hello starts a session
// and pair asks for approval. After that only the session's link may go on sending.
void Sharing::route(const std::shared_ptr<PeerLink>& link, const Uuid& key, const Endpoint& peer,
                    Serving serving, const Packet& packet) {
    const Message* message = packet.message();
    if (!sharing_ || !message) {
        drop(*link);
        return;
    }
    if (link == session_.link) {
        handle(*message);
        return;
    }
    auto entry = pending_.find(key);
    // Reached when a link that has used its first message sends another without being the session,
    // such as a device that still waits for approval.
    if (entry == pending_.end()) {
        drop(*link);
        return;
    }
    // Done before the message is judged, so the timer and the admission place are released
    // whichever way it goes.
    unpend(entry);

    if (const auto* hello = std::get_if<msg::hello>(message)) {
        // The stored record, not the listener's copy: a device approved in this run was
        // listened for before its port was known.
        auto known = std::find_if(peers_.begin(), peers_.end(),
                                  [&](const Endpoint& stored) { return stored.id == peer.id; });
        if (hello->version == 2 && serving == Serving::paired && known != peers_.end()) {
            startSession(link, *known);
            return;
        }
    } else if (const auto* pair = std::get_if<msg::pair>(message)) {
        if (serving == Serving::invitation) {
            pairRequest(link, peer, *pair);
            return;
        }
    }
    drop(*link);
}

void Sharing::startSession(const std::shared_ptr<PeerLink>& link, Endpoint peer) {
    // A device that connects again takes over from its own old session, for example after its
    // network changed. A different device is refused below while a session is running.
    if (active_ && active_->id == peer.id) endSession();
    if (session_.link) {
        link->sendPacket(Packet(msg::notice{std::string(text::anotherDevice)}));
        dropLater(link, refusedDropDelay);
        return;
    }
    // Pairing and a session exclude each other: newInvite and pairRequest also refuse while
    // active_ is set.
    cancelPair();
    session_.link = link;
    assign(active_, std::optional<Endpoint>(std::move(peer)), Field::active);
    // Counts as a first ping, so the session does not begin with the time left by an earlier one.
    lastPing_ = parts_.loop.now();
    update();
}

// Gives back everything tied to the pending place. The key is read through entry, so the erase
// from pending_ comes last, and entry is invalid afterwards.
void Sharing::unpend(std::map<Uuid, std::shared_ptr<PeerLink>>::iterator entry) {
    if (auto timer = firstMessageTimers_.find(entry->first); timer != firstMessageTimers_.end()) {
        cancelLater(timer->second);
        firstMessageTimers_.erase(timer);
    }
    admission_.remove(entry->first);
    pending_.erase(entry);
}

void Sharing::dropLater(std::shared_ptr<PeerLink> link, double delay) {
    // Holds the link itself: nothing else may keep it alive until it is dropped.
    later(delay, [link = std::move(link)](Sharing&) { drop(*link); });
}

// An unknown id is ignored, so callers need not check. The entry goes before cancel, which makes
// listenerState ignore later events, and the local copy keeps the listener alive through the call.
void Sharing::cancelListener(const Uuid& endpoint) {
    auto entry = listeners_.find(endpoint);
    if (entry == listeners_.end()) return;
    auto listener = entry->second;
    listeners_.erase(entry);
    listener->cancel();
}

}  // namespace tidewell
