#include "app/sharing_port.h"

namespace tidewell::app {

SharingPort::SharingPort(std::shared_ptr<Sharing> sharing, DesktopState& desktop,
                         AppLauncher& applications, std::string extraDisplayApp,
                         IntercomPanel* intercom, DesktopNotes notes)
    : sharing_(std::move(sharing)), desktop_(desktop), applications_(applications),
      extraDisplayApp_(std::move(extraDisplayApp)), intercom_(intercom), notes_(std::move(notes)) {
    subscription_ = sharing_->observe([this](const Fields& changed) {
        if (has(changed, Field::message) || has(changed, Field::sharing)) ownMessage_.clear();
        notify();
    });
}

void SharingPort::notify() {
    for (const auto& observer : observers_) observer();
}

void SharingPort::intercomChanged() { notify(); }

void SharingPort::onChange(std::function<void()> changed) { observers_.push_back(std::move(changed)); }

HostSnapshot SharingPort::snapshot() const {
    const Sharing& s = *sharing_;
    HostSnapshot out;
    tidewell::SharingState& state = out.state;
    state.sharing = s.sharing();
    state.peers = s.peers().size();
    if (s.active()) state.active = s.active()->name;
    state.request = s.request();
    state.invite = s.invite().has_value();
    state.seconds = s.seconds();
    state.screenAccess = s.screenAccess();
    state.accessibility = s.accessibility();
    state.allowed = s.allowed();
    state.message = s.message().empty() ? ownMessage_ : s.message();
    state.routeValid = Endpoint::validHost(trimmed(s.route()));
    state.screens = s.screens().size();
    state.talk = s.intercomChannel();
    state.extraDisplayOffered = desktop_.offersExtraDisplay();
    state.extraDisplayOwn = desktop_.virtualDisplays() != nullptr;
    state.extraDisplayAdded = s.extraDisplayAdded();
    state.ownWindowsInPicture = !notes_.ownWindowsHidden;
    state.screenIssue = notes_.screenIssue;
    if (intercom_) {
        state.authorizing = intercom_->authorizing();
        state.issue = intercom_->issue();
    }
    out.peers = s.peers();
    out.screens = s.screens();
    out.display = s.display();
    out.route = s.route();
    out.confirmationCode = s.confirmationCode();
    out.pairingCode = s.pairingCode();
    out.allowed = s.allowed();
    out.clipboard = s.clipboard();
    out.files = s.files();
    out.audioAllowed = s.audioAllowed();
    out.awake = s.awake();
    out.sharingAll = s.sharingAll();
    out.micDevice = s.micDevice();
    return out;
}

void SharingPort::start() { sharing_->start(); }
void SharingPort::stop() { sharing_->stop(); }
void SharingPort::refresh() { sharing_->refresh(); }
void SharingPort::newInvite() { sharing_->newInvite(); }
void SharingPort::approve() { sharing_->approve(); }
void SharingPort::cancelPair() { sharing_->cancelPair(); }
void SharingPort::copyPairingCode() { sharing_->copyPairingCode(); }
void SharingPort::extraDisplay() { sharing_->extraDisplay(); }
bool SharingPort::extraDisplayInstalled() { return applications_.find(extraDisplayApp_).has_value(); }
void SharingPort::disconnect() { sharing_->endSession(); }

void SharingPort::revoke(const Uuid& peer) {
    for (const Endpoint& endpoint : sharing_->peers())
        if (endpoint.id == peer) return sharing_->revoke(endpoint);
}

void SharingPort::showMessage(const std::string& text) {
    ownMessage_ = text;
    notify();
}

void SharingPort::setAllowed(bool on) { sharing_->setAllowed(on); }
void SharingPort::setClipboard(bool on) { sharing_->setClipboard(on); }
void SharingPort::setFiles(bool on) { sharing_->setFiles(on); }
void SharingPort::setAudioAllowed(bool on) { sharing_->setAudioAllowed(on); }
void SharingPort::setAwake(bool on) { sharing_->setAwake(on); }
void SharingPort::setSharingAll(bool on) { sharing_->setSharingAll(on); }
void SharingPort::setDisplay(std::uint32_t display) { sharing_->setDisplay(display); }
void SharingPort::setMicDevice(std::uint32_t device) { sharing_->setMicDevice(device); }
void SharingPort::setRoute(const std::string& route) { sharing_->setRoute(route); }

void SharingPort::approveIntercom(TalkDirection direction, const std::string& device) {
    if (intercom_) intercom_->approve(direction, device);
}

void SharingPort::stopIntercom() { sharing_->intercom().stop(""); }

std::map<std::uint32_t, std::string> SharingPort::loopbacks() { return desktop_.loopbacks(); }

}  // namespace tidewell::app
