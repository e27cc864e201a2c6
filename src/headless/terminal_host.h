#pragma once
// The terminal's view of the controller: prints the pairing code and its QR code, pair requests,
// session starts and ends, intercom requests, and the controller's messages, and carries out the
// typed commands.
// Whatever came from a device is printed through visibleText.
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/console/command.h"
#include "core/intercom/intercom.h"
#include "core/sharing/sharing.h"

namespace tidewell {

class TerminalHost {
public:
    // `out` receives every line; `quit` is called once the user asked to stop. `intercom` is the
    // controller's, approved from here.
    TerminalHost(std::shared_ptr<Sharing> sharing, std::shared_ptr<Intercom> intercom, std::FILE* out,
                 bool colours, std::function<void()> quit);

    // What a command printed in answer; `refused` when it could not be done (and the lines say why).
    struct Reply {
        std::vector<std::string> lines;
        bool refused = false;
    };
    // What happened, for a watcher elsewhere (the control interface), told as it is printed here.
    // Names and digits are the device's own, not made safe.
    struct Events {
        std::function<void(std::uint64_t number, const std::string& digits, const std::string& name)> pairRequested;
        std::function<void(std::uint64_t number)> pairWithdrawn;
        std::function<void(const std::string& code)> invited;
        std::function<void(const std::string& name)> sessionStarted;
        std::function<void()> sessionEnded;
        std::function<void(const std::string& name)> intercomRequested;
    };

    // One line of standard input.
    void command(const std::string& line);
    // Carries out a command, typed here or asked for by the control command.
    Reply perform(const Command& command);
    void setEvents(Events events) { events_ = std::move(events); }
    struct WaitingRequest {
        std::uint64_t number;
        std::string digits;
        std::string name;
    };
    // The pairing request printed here and not yet answered.
    std::optional<WaitingRequest> waitingRequest();
    // The open invitation's QR code in half blocks and then its pairing code text; none without one.
    std::vector<std::string> inviteLines(bool colours) const;
    // The host keeps its secrets in a folder of files: the controller's messages about the store
    // are said in the folder's terms, after what `refusal` says (the folder's latest refusal: a
    // folder or file that is not the user's alone, say), each refusal once.
    void secretsInFolder(std::function<std::string()> refusal);
    // Starts sharing and prints what the controller holds then (first the folder's refusal, when
    // there was one). False when sharing could not start and there is nothing to do here; when
    // old paired devices stand in the way, they can be revoked from here and sharing starts once
    // none is left (true).
    bool start();

private:
    void showAll();
    void changed(const Fields& fields);
    void sharingStarted();
    void showInvite();
    void showRequest();
    void showGrant();
    void showSession();
    void showMessage();
    // What the terminal says for a message of the controller.
    std::string messageLine(const std::string& message);
    void showFolderRefusal();
    void showIntercom();
    void approveIntercom(TalkDirection direction);
    std::string deviceName() const;
    void listDevices();
    void revoke(const std::string& argument);
    void answerRequest(bool approve, const std::string& digits);
    void showStatus();
    void allow(const std::string& argument);
    std::string allowances() const;
    void run(const Command& command);
    // True while the request last printed is the one waiting; says so when it went away.
    bool promptedRequestWaits();
    // Says that the request of this number went away unanswered, unless its invitation closed.
    void sayWithdrawn(std::uint64_t number);
    void say(const std::string& line);
    void refuse(const std::string& line);

    std::shared_ptr<Sharing> sharing_;
    std::shared_ptr<Intercom> intercom_;
    std::FILE* out_;
    bool colours_;
    std::function<void()> quit_;
    Sharing::Subscription subscription_;
    std::optional<Uuid> shownInvite_;
    std::optional<Uuid> shownActive_;
    TalkChannel shownTalk_;
    std::string shownMessage_;
    std::function<std::string()> folderRefusal_;  // set when the secrets live in a folder
    std::string shownRefusal_;
    std::optional<std::uint64_t> prompted_;  // the pairing request printed and not yet answered
    std::optional<std::uint64_t> approved_;  // the request approved here whose grant is not sent yet
    bool recovering_ = false;               // sharing waits for old devices to be revoked
    Events events_;
    Reply* reply_ = nullptr;                // collects the lines of the command being performed
};

}  // namespace tidewell
