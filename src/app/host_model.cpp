/*
 * Turns the controller's latest snapshot into the strings, flags and lists the QML shows, and
 * passes the user's actions back to it. A change notification runs reload(), which replaces now_
 * and publishes; the getters then work out their answers afresh on each call. The setters leave
 * now_ alone, so their effect shows only after the next reload(). Login status, copied mark,
 * extra-display lookup and loopback list live outside the snapshot, so the methods that change
 * them on request publish by themselves.
 */
#include "app/host_model.h"

#include "app/login_item.h"
#include "app/qt_text.h"
#include "core/ui/dashboard.h"

namespace tidewell::app {

// The loopback list is fetched before the first reload(), so the input choices are already filled
// when that call publishes. The callback keeps a bare `this` and is not withdrawn here: the port
// must not report changes once the model is gone.
HostModel::HostModel(HostPort& host, LoginItem& login, QObject* parent)
    : QObject(parent), host_(host), login_(login), loginStatus_(login.status()) {
    devices_ = host_.loopbacks();
    host_.onChange([this] { reload(); });
    reload();
}

void HostModel::reload() {
    // Read before now_ is overwritten, because showsDeskPad() looks at now_. A countdown tick
    // finds the row shown both before and after, and so skips the folder search.
    const bool deskPadWasShown = showsDeskPad();
    now_ = host_.snapshot();
    // Finding the program reads every applications folder: do it when its row appears, not
    // on every change.
    if (showsDeskPad() && !deskPadWasShown && !now_.state.extraDisplayOwn) deskPadInstalled_ = host_.extraDisplayInstalled();
    // The copy button leaves the screen with the invitation panel.
    if (tidewell::situation(now_.state) != tidewell::Situation::invitation) copied_ = false;
    // Last, because the getters read now_, deskPadInstalled_ and copied_, which must all be
    // settled by then.
    published_.publish(*this);
}

// Skips the search while deskPadLabel() has no use for the answer. It publishes itself, since
// installing a program need not change the controller's state.
void HostModel::lookUpExtraDisplay() {
    if (!showsDeskPad() || now_.state.extraDisplayOwn) return;
    deskPadInstalled_ = host_.extraDisplayInstalled();
    published_.publish(*this);
}

bool HostModel::showsReplay() const { return tidewell::showsReplay(true, now_.state); }

QString HostModel::situation() const {
    // Without a default, a value outside the three cases also ends up as "status".
    switch (tidewell::situation(now_.state)) {
    case tidewell::Situation::request: return "request";
    case tidewell::Situation::invitation: return "invitation";
    case tidewell::Situation::status: break;
    }
    return "status";
}

QString HostModel::requestTitle() const { return qtext(tidewell::requestTitle(now_.state)); }
QString HostModel::confirmationCode() const { return qtext(now_.confirmationCode); }
QString HostModel::statusHeadline() const { return qtext(tidewell::statusPanel(now_.state).headline); }
QString HostModel::statusDetail() const { return qtext(tidewell::statusPanel(now_.state).detail); }

QString HostModel::statusActions() const {
    switch (tidewell::statusPanel(now_.state).actions) {
    case tidewell::StatusActions::disconnect: return "disconnect";
    case tidewell::StatusActions::pairAnother: return "pairAnother";
    case tidewell::StatusActions::none: break;
    }
    return "none";
}

QString HostModel::pairingCode() const { return qtext(now_.pairingCode); }
QString HostModel::copyLabel() const { return qtext(tidewell::copyLabel(copied_)); }
QString HostModel::expiresText() const { return qtext(tidewell::expiresText(now_.state.seconds)); }
bool HostModel::showsRouteBlock() const { return tidewell::showsRouteBlock(now_.state); }
bool HostModel::routeEnabled() const { return tidewell::routeFieldEnabled(now_.state); }
QString HostModel::route() const { return qtext(now_.route); }
QString HostModel::primaryLabel() const { return qtext(tidewell::primaryButton(now_.state).label); }
bool HostModel::loginOn() const { return tidewell::loginToggleOn(loginStatus_); }
bool HostModel::showsReviewLoginItems() const { return tidewell::showsReviewLoginItems(loginStatus_); }

// Keeps the snapshot's order: a position in this list is what displayIndex() returns and
// chooseDisplay() takes.
QVariantList HostModel::screens() const {
    QVariantList list;
    for (const Screen& screen : now_.screens)
        list.append(QVariantMap{{"name", qtext(screen.name)}, {"id", screen.id}});
    return list;
}

// With screen ids 3 and 7 and display 7 this gives 1; once 7 has left the list it gives -1.
int HostModel::displayIndex() const {
    for (std::size_t i = 0; i < now_.screens.size(); ++i)
        if (now_.screens[i].id == now_.display) return int(i);
    return -1;
}

bool HostModel::showsDeskPad() const { return tidewell::showsDeskPad(now_.state); }
QString HostModel::deskPadLabel() const {
    if (now_.state.extraDisplayOwn) return qtext(tidewell::ownExtraDisplayLabel(now_.state.extraDisplayAdded));
    return qtext(tidewell::deskPadLabel(deskPadInstalled_));
}
QVariantMap HostModel::screenRow() const { return rowMap(tidewell::permissionRow(tidewell::HostGrant::screen, now_.state)); }
QVariantMap HostModel::inputRow() const { return rowMap(tidewell::permissionRow(tidewell::HostGrant::input, now_.state)); }
bool HostModel::showsScreenCaption() const { return tidewell::showsScreenCaption(now_.state); }
QString HostModel::screenCaption() const { return qtext(tidewell::screenCaption(now_.state)); }
bool HostModel::showsOwnWindowsNotice() const { return tidewell::showsOwnWindowsNotice(now_.state); }
QString HostModel::ownWindowsNotice() const { return qtext(tidewell::ownWindowsNotice); }
bool HostModel::inputToggleEnabled() const { return tidewell::inputToggleEnabled(now_.state); }

QVariantList HostModel::peers() const {
    QVariantList list;
    for (const Endpoint& peer : now_.peers)
        list.append(QVariantMap{{"id", qtext(peer.id.string())}, {"name", qtext(peer.name)}});
    return list;
}

bool HostModel::showsNoSavedDevices() const { return tidewell::showsNoSavedDevices(now_.state); }
QString HostModel::message() const { return qtext(now_.state.message); }
bool HostModel::showsIntercomStop() const { return tidewell::showsIntercomStop(now_.state); }

QString HostModel::intercomArea() const {
    switch (tidewell::intercomArea(now_.state)) {
    case tidewell::IntercomArea::waiting: return "waiting";
    case tidewell::IntercomArea::running: return "running";
    case tidewell::IntercomArea::idle: break;
    }
    return "idle";
}

QString HostModel::intercomIdleCaption() const { return qtext(tidewell::intercomIdleCaption); }
QString HostModel::intercomWaitingText() const { return qtext(tidewell::intercomWaitingText(now_.state)); }
bool HostModel::directionButtonsEnabled() const { return tidewell::directionButtonsEnabled(now_.state); }
QString HostModel::intercomLiveText() const { return qtext(tidewell::intercomLiveLabel(now_.state).text); }
QString HostModel::intercomLiveIcon() const { return qtext(tidewell::intercomLiveLabel(now_.state).icon); }
QString HostModel::intercomIssue() const { return qtext(tidewell::shownIssue(now_.state.issue)); }

QVariantList HostModel::inputChoices() const {
    QVariantList list;
    for (const tidewell::InputChoice& choice : tidewell::virtualInputChoices(devices_))
        list.append(QVariantMap{{"label", qtext(choice.label)}, {"value", choice.value}});
    return list;
}

// Falls back to the first choice, not to -1. With choice values 0, 5 and 9, micDevice 9 gives 2,
// while an id that is not listed gives 0.
int HostModel::inputIndex() const {
    const auto choices = tidewell::virtualInputChoices(devices_);
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].value == now_.micDevice) return int(i);
    return 0;
}

bool HostModel::inputPickerEnabled() const { return tidewell::virtualInputEnabled(now_.state); }
QString HostModel::trayStatus() const { return qtext(tidewell::trayStatus(now_.state)); }
QString HostModel::trayStartStop() const { return qtext(tidewell::startStopLabel(now_.state)); }
QString HostModel::trayIcon() const { return qtext(tidewell::trayIconName(now_.state)); }

// Actions only ask the controller; its change notification brings the new state.
void HostModel::setRoute(const QString& route) { host_.setRoute(route.toStdString()); }
void HostModel::setSharingAll(bool on) { host_.setSharingAll(on); }
void HostModel::setAwake(bool on) { host_.setAwake(on); }
void HostModel::setAllowed(bool on) { host_.setAllowed(on); }
void HostModel::setClipboard(bool on) { host_.setClipboard(on); }
void HostModel::setFiles(bool on) { host_.setFiles(on); }
void HostModel::setAudioAllowed(bool on) { host_.setAudioAllowed(on); }

// Takes the action from the same primaryButton() rule as primaryLabel(), so a press does what the
// label for the current snapshot says.
void HostModel::primary() {
    switch (tidewell::primaryButton(now_.state).action) {
    case tidewell::PrimaryAction::stop: host_.stop(); break;
    case tidewell::PrimaryAction::setup: emit walkthroughWanted(2); break;
    case tidewell::PrimaryAction::start: host_.start(); break;
    }
}

void HostModel::replay() { emit walkthroughWanted(1); }
void HostModel::approve() { host_.approve(); }
void HostModel::decline() { host_.cancelPair(); }

void HostModel::copyPairingCode() {
    host_.copyPairingCode();
    // Set here because the snapshot has no such flag. It lasts until a reload() finds the
    // situation is no longer an invitation, so a later invitation starts with the plain label.
    copied_ = true;
    published_.publish(*this);
}

void HostModel::cancelInvite() { host_.cancelPair(); }
void HostModel::pairAnother() { host_.newInvite(); }
void HostModel::disconnect() { host_.disconnect(); }

void HostModel::setLogin(bool on) {
    if (auto error = login_.setEnabled(on)) host_.showMessage(error->toStdString());
    // Read back from the entry instead of taken from `on`: when enabling an absent entry fails,
    // the status stays notRegistered.
    loginStatus_ = login_.status();
    published_.publish(*this);
}

// Linux autostart entries need no approval, so this button is never shown; nothing to open.
void HostModel::reviewLoginItems() {}

// The port wants the screen's id, not its row. An index outside the list, such as -1 for no
// selection, is ignored.
void HostModel::chooseDisplay(int index) {
    if (index >= 0 && std::size_t(index) < now_.screens.size())
        host_.setDisplay(now_.screens[std::size_t(index)].id);
}

void HostModel::extraDisplay() { host_.extraDisplay(); }

// Any grant other than 0 counts as input. The row's press kind is checked first: unless it is
// openSettings, the walkthrough opens at page 2. Only then does settingsCanGrant() choose between
// asking for the settings and a plain refresh.
void HostModel::pressPermission(int grant) {
    const tidewell::HostGrant which = grant == 0 ? tidewell::HostGrant::screen : tidewell::HostGrant::input;
    if (tidewell::permissionRow(which, now_.state).press != tidewell::PermissionPress::openSettings)
        emit walkthroughWanted(2);
    else if (tidewell::settingsCanGrant(which, now_.state))
        emit settingsWanted(grant);
    else
        host_.refresh();  // no settings program grants it; the caption says why
}

// Compares text, then hands over the stored Uuid; an unknown id does nothing. Returning at the
// first match also keeps the loop from going on over now_.peers, which a reload() set off by the
// revocation would replace.
void HostModel::revoke(const QString& id) {
    for (const Endpoint& peer : now_.peers)
        if (qtext(peer.id.string()) == id) return host_.revoke(peer.id);
}

void HostModel::stopIntercom() { host_.stopIntercom(); }

void HostModel::approveIntercom(bool toMac) {
    host_.approveIntercom(toMac ? TalkDirection::toMac : TalkDirection::fromMac,
                          tidewell::talkingDeviceName(now_.state));
}

// Rebuilds the list from devices_, which changes only in refreshAudioDevices() after construction,
// so the index means the same row as in inputChoices().
void HostModel::chooseInput(int index) {
    const auto choices = tidewell::virtualInputChoices(devices_);
    if (index >= 0 && std::size_t(index) < choices.size())
        host_.setMicDevice(choices[std::size_t(index)].value);
}

// reload() does not fetch loopbacks, so new devices appear only through this call. The selection
// is checked against the fresh list and the port is told only if micDeviceAfterRefresh() returns a
// device. The publish is needed even when it returns none, because the choices may have changed.
void HostModel::refreshAudioDevices() {
    devices_ = host_.loopbacks();
    if (auto device = tidewell::micDeviceAfterRefresh(now_.micDevice, devices_)) host_.setMicDevice(*device);
    published_.publish(*this);
}

}  // namespace tidewell::app
