// Invitations, pairing requests, approval and the grant.
#include <algorithm>

#include "core/sharing/device_name.h"
#include "core/sharing/sharing.h"

namespace tidewell {

namespace {

// Takes exactly six characters from 0 to 9: "012345" passes, while "12345" and "12 456" do not.
bool sixAsciiDigits(const std::string& code) {
    return code.size() == 6 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Only gets as far as opening a listener. The invitation is shown later, when listenerState learns
// the port and calls setInvite.
void Sharing::newInvite() {
    assign(route_, trimmed(route_), Field::route);
    if (!sharing_ || active_ || !Endpoint::validHost(route_) || !identity_) {
        assign(message_, std::string(text::badRoute), Field::message);
        return;
    }
    // Must run before ticketID_ is overwritten, since cancelPair uses the old value to find the
    // previous invitation's listener.
    cancelPair();
    assign(message_, std::string(), Field::message);

    Endpoint invitation;  // fresh id and key
    invitation.name = name_;
    invitation.host = route_;
    invitation.port = 0;
    invitation.pin = identity_->pin;
    // Set before listen, because listenerState cancels an invitation listener whose id is not the
    // current ticket.
    ticketID_ = invitation.id;
    listen(invitation, Serving::invitation, nullptr);
}

void Sharing::setInvite(std::optional<Endpoint> value) {
    if (!value) {
        // An unchanged count means that the clipboard still holds the code put there by
        // copyPairingCode. Anything copied since then is left alone.
        if (pasteChange_ && *pasteChange_ == parts_.clipboard.changeCount()) parts_.clipboard.clear();
        pasteChange_.reset();
    }
    assign(invite_, std::move(value), Field::invite);
}

std::string Sharing::pairingCode() const { return invite_ ? pairingCodeText(*invite_) : std::string(); }

void Sharing::copyPairingCode() {
    if (!invite_ || seconds_ < 1) return;
    if (parts_.clipboard.putSecret(pairingCodeText(*invite_))) pasteChange_ = parts_.clipboard.changeCount();
}

void Sharing::pairRequest(const std::shared_ptr<PeerLink>& link, const Endpoint& served,
                          const msg::pair& pair) {
    // A name that is blank once cleaned would make an invalid pairing record, and one invalid
    // record makes the whole stored list unreadable: such a request is refused.
    const std::optional<std::string> shown = requestName(pair.name, requestNameLength);
    // One request is handled at a time: while pairing_ is set, another device is dropped rather
    // than queued. The ids are compared so that a request made through an earlier invitation does
    // not count for the current one.
    const bool acceptable = sixAsciiDigits(pair.code) && !pair.name.empty() && shown &&
                            !trimmed(*shown).empty() && !active_ && invite_ &&
                            invite_->id == served.id && expiry_ > parts_.loop.now() && !pairing_;
    if (!acceptable) {
        drop(*link);
        return;
    }
    pairing_ = link;
    ++requestNumber_;
    assign(confirmationCode_, pair.code, Field::confirmationCode);
    assign(request_, shown, Field::request);
    parts_.requestAttention();
}

void Sharing::approve() {
    if (!pairing_ || !invite_ || !request_ || !(expiry_ > parts_.loop.now())) return;
    // The device gets an endpoint of its own instead of the invitation's, which is closed once the
    // grant is sent. Its port stays 0 until the listener reports the real one.
    Endpoint device;  // fresh id and key
    device.name = *request_;
    device.host = invite_->host;
    device.port = 0;
    device.pin = invite_->pin;
    // Also keeps a second approval from opening another listener, since approve returns when
    // request_ is empty.
    clear(request_, Field::request);
    changed(Field::granting);

    std::weak_ptr<Sharing> self = weak_from_this();
    std::weak_ptr<PeerLink> link = pairing_;
    const Uuid invitation = invite_->id;
    // The record is not stored yet. granted does that once the listener is ready, so the saved
    // endpoint holds a port that is really open.
    listen(device, Serving::paired, [self, link, invitation](const Endpoint& ready) {
        if (auto sharing = self.lock()) sharing->granted(link, invitation, ready);
    });
}

void Sharing::granted(const std::weak_ptr<PeerLink>& weakLink, const Uuid& invitation,
                      const Endpoint& device) {
    auto link = weakLink.lock();
    // A device that left or said goodbye while its listener opened is told apart from one that
    // waits: what it sent is read before anything is stored for it.
    if (link) link->readArrived();
    // Evaluated after readArrived, which may have ended the link and cleared pairing_. The
    // invitation may also have expired or been replaced while the listener was opening.
    const auto stillWanted = [&] {
        if (!link || link != pairing_) return false;
        if (!invite_ || invite_->id != invitation) return false;
        if (!(expiry_ > parts_.loop.now()) || !loaded_) return false;
        return device.valid();  // never store a record that would make the list unreadable
    };
    std::vector<Endpoint> list;
    bool saved = false;
    if (stillWanted()) {
        list.push_back(device);
        list.insert(list.end(), peers_.begin(), peers_.end());
        try {
            // Written before peers_ changes, so a failed save leaves the list in memory as it was.
            write_(list);
            saved = true;
        } catch (...) {
            assign(message_, std::string(text::saveFailed), Field::message);
        }
    }
    if (!saved) {
        // The device's listener is already open by now, so it is closed again when no record was
        // saved for it.
        cancelListener(device.id);
        return;
    }
    assign(peers_, std::move(list), Field::peers);
    // The stored record carries the device's name; the copy sent to the device carries this host's
    // name instead.
    Endpoint told = device;
    told.name = name_;
    link->sendPacket(Packet(msg::grant{told}));
    cancelListener(invitation);
    setInvite(std::nullopt);
    ticketID_.reset();
    assign(confirmationCode_, std::string(), Field::confirmationCode);
    // Forgotten before the delayed drop, so the link's ended callback no longer takes it for a
    // pairing in progress. The delay gives the grant time to go out.
    forgetPairing();
    dropLater(link, grantDropDelay);
}

void Sharing::cancelPair() {
    if (ticketID_) cancelListener(*ticketID_);
    ticketID_.reset();
    assign(confirmationCode_, std::string(), Field::confirmationCode);
    setInvite(std::nullopt);
    clear(request_, Field::request);
    // The local copy keeps the link alive through finish, whose ended callback can already clear
    // pairing_.
    if (auto link = pairing_) {
        link->finish(std::string(text::pairingEnded));
        forgetPairing();
    }
}

void Sharing::forgetPairing() {
    if (granting()) changed(Field::granting);
    pairing_ = nullptr;
}

}  // namespace tidewell
