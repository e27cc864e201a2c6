/*
 * Prints what the sharing and intercom controllers hold and turns typed commands into calls on
 * them. The show methods compare the controllers' state with what was printed last (shownInvite_,
 * shownActive_, shownTalk_, prompted_ and the like), so a repeated notice of the same state prints
 * nothing. Lines go out through say, which also copies them into the Reply that perform sets up
 * around run. secretsInFolder has to be called before start if the folder's refusal is to appear
 * ahead of the first messages.
 */
#include "headless/terminal_host.h"

#include <algorithm>
#include <utility>

#include "core/console/control.h"
#include "core/console/qr_blocks.h"
#include "core/console/revoke_choice.h"
#include "core/console/visible_text.h"
#include "core/sharing/device_name.h"
#include "headless/folder_store_lines.h"

namespace tidewell {
namespace {

constexpr const char* identityChangedLine =
    "This computer’s identity changed. Revoke old devices before pairing again.";

// A stored name as it is listed: names stored before names were capped can be huge.
std::string listedName(const std::string& name) {
    // If requestName yields nothing, the stored name is quoted whole, so the device still has a
    // label in the list and after its revocation.
    return quotedText(requestName(name, Sharing::requestNameLength).value_or(name));
}

}  // namespace

TerminalHost::TerminalHost(std::shared_ptr<Sharing> sharing, std::shared_ptr<Intercom> intercom,
                           std::FILE* out, bool colours, std::function<void()> quit)
    : sharing_(std::move(sharing)), intercom_(std::move(intercom)), out_(out), colours_(colours),
      quit_(std::move(quit)) {
    // The callback holds this, so the host must stay at its address while subscribed. What the
    // controller holds already is printed by start through showAll.
    subscription_ = sharing_->observe([this](const Fields& fields) { changed(fields); });
}

// Flushes after each line, since a stream that is not a terminal would otherwise hold lines back
// in its buffer. reply_ is null outside perform; a change reported while a command runs lands in
// that command's Reply too.
void TerminalHost::say(const std::string& line) {
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
    if (reply_) reply_->lines.push_back(line);
}

void TerminalHost::refuse(const std::string& line) {
    say(line);
    if (reply_) reply_->refused = true;
}

void TerminalHost::secretsInFolder(std::function<std::string()> refusal) { folderRefusal_ = std::move(refusal); }

// The folder's refusal is shown even when the controller has no message about the store, and
// before showAll so that the cause stands above its consequences.
bool TerminalHost::start() {
    sharing_->start();
    showFolderRefusal();
    showAll();
    if (sharing_->sharing()) {
        sharingStarted();
        return true;
    }
    // Only the changed identity can be mended from here, by revoking. With any other message and
    // sharing off, start gives up.
    if (sharing_->message() != text::identityChanged) return false;
    recovering_ = true;
    say("Sharing stays off until they are revoked: type “devices” to list them, then “revoke NUMBER” or "
        "“revoke all”.");
    return true;
}

// Reached from start and from the last revocation of a recovery; clearing recovering_ is what lets
// the invite command work again.
void TerminalHost::sharingStarted() {
    recovering_ = false;
    say(std::string("Sharing is on") + (sharing_->localTest() ? " (loopback test mode)" : "") +
        ". Type “help” for the commands.");
}

void TerminalHost::showAll() {
    showMessage();
    showInvite();
    showRequest();
    showSession();
}

void TerminalHost::changed(const Fields& fields) {
    if (has(fields, Field::message)) showMessage();
    if (has(fields, Field::invite)) showInvite();
    if (has(fields, Field::request)) showRequest();
    if (has(fields, Field::granting)) showGrant();
    if (has(fields, Field::active)) showSession();
    if (has(fields, Field::intercom)) showIntercom();
    // Only the turn to off is said here; the turn to on is announced by sharingStarted, after the
    // start call that caused it.
    if (has(fields, Field::sharing) && !sharing_->sharing()) say("Sharing is off.");
}

void TerminalHost::showMessage() {
    const std::string& message = sharing_->message();
    if (message == shownMessage_) return;
    // An empty message is remembered as well, so the same text is printed again after the
    // controller cleared it: A, A prints once, but A, empty, A prints twice.
    shownMessage_ = message;
    if (message.empty()) return;
    if (folderRefusal_ && folderStoreLine(message)) showFolderRefusal();
    say(messageLine(message));
}

// The order decides the wording: a changed identity has its own line even with a folder store,
// then come the folder's terms, and what neither covers is shown as the controller wrote it,
// through visibleText.
std::string TerminalHost::messageLine(const std::string& message) {
    if (message == text::identityChanged) return std::string("! ") + identityChangedLine;
    if (folderRefusal_)
        if (auto line = folderStoreLine(message)) return "! " + *line;
    return "! " + visibleText(message);
}

void TerminalHost::showFolderRefusal() {
    if (!folderRefusal_) return;
    const std::string refusal = folderRefusal_();
    // Only the last refusal is remembered, and an empty one does not clear it: A, empty, A prints
    // A once, while A, B, A prints all three.
    if (refusal.empty() || refusal == shownRefusal_) return;
    shownRefusal_ = refusal;
    say("! " + visibleText(refusal));
}

// Invitations are told apart by id, so other changes to an open one do not print its QR code
// again. One that replaces another directly is printed without a line about the end of the first.
void TerminalHost::showInvite() {
    const auto& invite = sharing_->invite();
    if (!invite) {
        if (shownInvite_) say("The invitation ended. Type “invite” to pair another device.");
        shownInvite_.reset();
        return;
    }
    if (shownInvite_ == invite->id) return;
    shownInvite_ = invite->id;
    say("Scan this code with Tidewell on the iPhone or iPad, or paste the pairing code text. It is "
        "valid for " + std::to_string(sharing_->seconds()) + " seconds.");
    for (const auto& line : inviteLines(colours_)) say(line);
    if (events_.invited) events_.invited(sharing_->pairingCode());
}

// The pairing code text is the last line, and the only one when no QR image could be made, so
// pairing by pasting still works.
std::vector<std::string> TerminalHost::inviteLines(bool colours) const {
    if (!sharing_->invite()) return {};
    const std::string code = sharing_->pairingCode();
    std::vector<std::string> lines;
    if (const auto image = qr(code); image && image->width > 0) {
        // Must equal the size at which qr draws a module. Each module is sampled near its centre:
        // an image 174 pixels wide has 29 modules, and module 2 covers columns 12 to 17 and is
        // read at column 15.
        constexpr int pixelsPerModule = 6;
        const int modules = image->width / pixelsPerModule;
        const auto dark = [&](int x, int y) {
            const int px = x * pixelsPerModule + pixelsPerModule / 2;
            const int py = y * pixelsPerModule + pixelsPerModule / 2;
            return image->pixels[static_cast<std::size_t>(py * image->width + px)] < 128;
        };
        lines = qrBlocks(modules, dark, colours);
    }
    lines.push_back(code);
    return lines;
}

void TerminalHost::showRequest() {
    // Comes first so that the end of an earlier request is said before the next one is prompted,
    // and prompted_ is empty by then.
    promptedRequestWaits();
    const auto& request = sharing_->request();
    if (!request || prompted_ == sharing_->requestNumber()) return;
    prompted_ = sharing_->requestNumber();
    for (const auto& line : pairRequestLines(sharing_->confirmationCode(), *request)) say(line);
    say("Approve if the device shows the same six digits. Approve? [y/n]");
    if (events_.pairRequested) events_.pairRequested(*prompted_, sharing_->confirmationCode(), *request);
}

bool TerminalHost::promptedRequestWaits() {
    if (!prompted_) return false;
    if (sharing_->request() && sharing_->requestNumber() == *prompted_) return true;
    // prompted_ is cleared before sayWithdrawn calls the event handler, so a handler that asks for
    // waitingRequest gets none and the withdrawal is not said twice.
    const std::uint64_t number = *prompted_;
    prompted_.reset();
    sayWithdrawn(number);
    return false;
}

// Acts only for a request approved here whose granting is over. Success or withdrawal is then read
// from the invitation by sayWithdrawn.
void TerminalHost::showGrant() {
    if (!approved_ || sharing_->granting()) return;
    const std::uint64_t number = *approved_;
    approved_.reset();
    sayWithdrawn(number);
}

void TerminalHost::sayWithdrawn(std::uint64_t number) {
    // Gone while its invitation is still open: the device ended it. (A closed invitation says
    // so itself, and a grant closes it.)
    if (!sharing_->invite()) return;
    say("The pairing request was withdrawn.");
    if (events_.pairWithdrawn) events_.pairWithdrawn(number);
}

// Asking can itself print the withdrawal and fire pairWithdrawn, when the prompted request has
// gone since. The digits and name are handed out raw.
std::optional<TerminalHost::WaitingRequest> TerminalHost::waitingRequest() {
    if (!promptedRequestWaits()) return std::nullopt;
    return WaitingRequest{*prompted_, sharing_->confirmationCode(), *sharing_->request()};
}

// Without digits the answer goes to the request prompted last; with digits they must match, for a
// decline too. Wrong digits leave prompted_ set, so the request can still be answered.
void TerminalHost::answerRequest(bool approve, const std::string& digits) {
    if (!promptedRequestWaits()) return refuse("No device is waiting for approval.");
    // Digits given with the answer name the request meant: another may have come meanwhile.
    if (!digits.empty() && digits != sharing_->confirmationCode())
        return refuse("The waiting request shows other digits: " + visibleText(sharing_->confirmationCode()) +
                      ". Nothing was approved.");
    // Emptied before the controller is called: were it still set, the request's disappearance
    // after an answer would be taken for a withdrawal.
    const std::uint64_t number = *std::exchange(prompted_, std::nullopt);
    if (approve) {
        say("Approved.");
        sharing_->approve();
        // Until the grant is sent the device may still leave: then nothing was approved.
        if (sharing_->granting()) approved_ = number;
        return;
    }
    say("Declined.");
    sharing_->cancelPair();
}

// A change straight from one device to another says only that the new session started; the end is
// said when no session is left.
void TerminalHost::showSession() {
    const auto& active = sharing_->active();
    if (active && shownActive_ != active->id) {
        say("Session started with " + quotedText(active->name) + ".");
        if (events_.sessionStarted) events_.sessionStarted(active->name);
    } else if (!active && shownActive_) {
        say("Session ended.");
        if (events_.sessionEnded) events_.sessionEnded();
    }
    shownActive_ = active ? std::optional(active->id) : std::nullopt;
}

std::string TerminalHost::deviceName() const {
    const auto& active = sharing_->active();
    return active ? quotedText(active->name) : "The paired device";
}

void TerminalHost::showIntercom() {
    const TalkChannel talk = intercom_->channel();
    // Compares the whole channel and not only its id, so a request that goes from waiting to live
    // is printed as well.
    if (talk == shownTalk_) return;
    shownTalk_ = talk;
    if (!talk.id) {
        const std::string& issue = intercom_->issue();
        return say(issue.empty() ? "Intercom ended." : "Intercom ended: " + issue);
    }
    // The directions are seen from this computer: fromMac sends its microphone to the device,
    // toMac plays the device's voice here.
    switch (talk.direction) {
        case TalkDirection::waiting:
            say(deviceName() + " requested intercom. Remote control is paused. Choose one direction and "
                "verify on this computer. The request expires after two minutes.");
            say("Type “speakers” to play its voice here, “microphone” to send this computer’s "
                "microphone, or “stop” to refuse.");
            if (events_.intercomRequested)
                events_.intercomRequested(sharing_->active() ? sharing_->active()->name : std::string());
            return;
        case TalkDirection::fromMac:
            return say("Microphone live to " + deviceName() + ". Type “stop” to end the intercom.");
        case TalkDirection::toMac:
            return say("Listening to " + deviceName() + ". Type “stop” to end the intercom.");
    }
}

// Prints no outcome: once the channel changes, showIntercom says which direction is live or why
// the intercom ended.
void TerminalHost::approveIntercom(TalkDirection direction) {
    const TalkChannel talk = intercom_->channel();
    if (!talk.id || talk.direction != TalkDirection::waiting) return refuse("No intercom request is waiting.");
    if (intercom_->authorizing()) return refuse("The owner check is already on screen.");
    say("Verifying that you own this computer…");
    const auto& active = sharing_->active();
    intercom_->approve(direction, active ? active->name : "paired device");
}

void TerminalHost::listDevices() {
    const auto& peers = sharing_->peers();
    if (peers.empty()) {
        say("No paired devices.");
        return;
    }
    say("Paired devices, newest first:");
    // The number is a position in peers() counted from 1, not a lasting id, so it holds only until
    // the list changes.
    for (std::size_t i = 0; i < peers.size(); ++i) {
        const Endpoint& peer = peers[i];
        const bool active = sharing_->active() && sharing_->active()->id == peer.id;
        say("  " + std::to_string(i + 1) + "  " + listedName(peer.name) + "  (port " + std::to_string(peer.port) +
            ")" + (active ? "  in session" : ""));
    }
}

void TerminalHost::revoke(const std::string& argument) {
    std::vector<std::string> names;
    for (const auto& peer : sharing_->peers()) names.push_back(peer.name);
    const RevokeChoice choice = revokeChoice(argument, names);
    std::vector<Endpoint> chosen;
    // The entries are copied out before anything is revoked, because each revocation changes
    // peers() and would make the remaining indexes point at other devices.
    for (std::size_t i : choice.entries) chosen.push_back(sharing_->peers()[i]);
    if (chosen.empty()) {
        refuse("No paired device matches " + quotedText(argument) + ". Type “devices” to list them.");
        return;
    }
    // A name shared by two devices revokes neither; only an explicit “all” may take several at
    // once.
    if (chosen.size() > 1 && !choice.all) {
        refuse("Several paired devices are called " + quotedText(argument) +
               ". Revoke one by its number from “devices”.");
        return;
    }
    for (const Endpoint& peer : chosen) {
        sharing_->revoke(peer);
        // Success is judged by the id being gone from peers(). If the second of three fails, the
        // first stays revoked and the third is not tried.
        const bool gone = std::none_of(sharing_->peers().begin(), sharing_->peers().end(),
                                       [&](const Endpoint& p) { return p.id == peer.id; });
        if (!gone) {  // the store refused: the controller says why
            if (reply_) reply_->refused = true;
            break;
        }
        say("Revoked " + listedName(peer.name) + ".");
    }
    // During recovery sharing is tried again after each revocation, and the count of devices left
    // is printed while it stays off.
    if (!recovering_) return;
    sharing_->start();
    if (sharing_->sharing()) return sharingStarted();
    if (!sharing_->peers().empty()) {
        say(std::to_string(sharing_->peers().size()) + " paired device" + (sharing_->peers().size() == 1 ? "" : "s") +
            " left to revoke.");
    }
}

void TerminalHost::command(const std::string& line) { perform(parseCommand(line)); }

TerminalHost::Reply TerminalHost::perform(const Command& command) {
    Reply reply;
    // The previous target is put back afterwards, so a command performed from within another one
    // collects its own lines and the outer one then goes on with its own.
    Reply* const outer = std::exchange(reply_, &reply);
    run(command);
    reply_ = outer;
    return reply;
}

void TerminalHost::showStatus() {
    say(std::string(sharing_->sharing() ? "Sharing is on" : "Sharing is off") +
        (sharing_->localTest() ? " (loopback test mode)." : "."));
    if (const auto& active = sharing_->active()) say("Session with " + quotedText(active->name) + ".");
    // Guards the use of *request() below, and may first say that the prompted request was
    // withdrawn.
    if (promptedRequestWaits()) {
        for (const auto& line : pairRequestLines(sharing_->confirmationCode(), *sharing_->request())) say(line);
    } else if (sharing_->invite()) {
        say("An invitation is open for " + std::to_string(sharing_->seconds()) + " seconds.");
    }
    say(allowances());
    const std::size_t count = sharing_->peers().size();
    say(count == 0 ? std::string("No paired devices.")
                   : std::to_string(count) + " paired device" + (count == 1 ? "." : "s."));
    if (!shownMessage_.empty()) say(messageLine(shownMessage_));
}

// Viewing is listed whatever the switches say: with input and audio on, the result is “Allowed:
// viewing, input, audio.”
std::string TerminalHost::allowances() const {
    std::string list;
    const auto add = [&](bool on, const char* name) {
        if (on) list += (list.empty() ? "" : ", ") + std::string(name);
    };
    add(sharing_->allowed(), "input");
    add(sharing_->clipboard(), "clipboard");
    add(sharing_->files(), "files");
    add(sharing_->audioAllowed(), "audio");
    return list.empty() ? "Allowed: viewing only." : "Allowed: viewing, " + list + ".";
}

void TerminalHost::allow(const std::string& argument) {
    using What = AllowChoice::What;
    const auto choice = parseAllow(argument);
    if (!choice) return refuse("Type “allow input|clipboard|files|audio on|off”.");
    switch (choice->what) {
        case What::input:
            sharing_->setAllowed(choice->on);
            break;
        case What::clipboard:
            sharing_->setClipboard(choice->on);
            break;
        case What::files:
            sharing_->setFiles(choice->on);
            break;
        case What::audio:
            sharing_->setAudioAllowed(choice->on);
            break;
    }
    // Read back from the controller after the setter, so the line shows what is in force and not
    // merely what was typed.
    say(allowances());
}

void TerminalHost::run(const Command& command) {
    using Kind = Command::Kind;
    switch (command.kind) {
        case Kind::none:
            return;
        case Kind::approve:
            return answerRequest(true, command.argument);
        case Kind::decline:
            return answerRequest(false, command.argument);
        case Kind::status:
            return showStatus();
        case Kind::allow:
            return allow(command.argument);
        case Kind::invite:
            if (recovering_) return refuse("Sharing is off until the old devices are revoked.");
            if (sharing_->active()) return refuse("A session is running: disconnect it first.");
            // Prints nothing itself: the code and its text come from showInvite when the
            // controller reports the new invitation.
            sharing_->newInvite();
            return;
        case Kind::disconnect:
            if (!sharing_->active()) return refuse("No session is running.");
            return sharing_->endSession();
        case Kind::revoke:
            return revoke(command.argument);
        case Kind::devices:
            return listDevices();
        case Kind::speakers:
            return approveIntercom(TalkDirection::toMac);
        case Kind::microphone:
            return approveIntercom(TalkDirection::fromMac);
        case Kind::stopIntercom:
            if (!intercom_->channel().id) return refuse("No intercom is running.");
            return intercom_->stop("");
        case Kind::quit:
            return quit_();
        case Kind::help:
            return say("Commands: y (approve), n (decline), status, allow input|clipboard|files|audio on|off, "
                       "invite, disconnect, devices, revoke NUMBER, revoke NAME, revoke all, quit; "
                       "for an intercom request: speakers, microphone, stop.");
        case Kind::unknown:
            return refuse("Unknown command “" + visibleText(command.argument) + "”. Type “help” for the list.");
    }
}

}  // namespace tidewell
