// The capture of the session, the snapshots sent to the device and the one-second poll.
#include <algorithm>
#include <utility>
#include <cmath>

#include "core/sharing/sharing.h"

namespace tidewell {

// Replaces the session's capture with a new one, or just ends the old one when there is no link,
// the session is paused or the screen may not be read.
void Sharing::restart() {
    // The field is emptied before stop(), so a failure reported while stopping no longer matches
    // the session's capture and is ignored.
    if (auto previous = std::exchange(session_.capture, nullptr)) previous->stop();
    if (!session_.link || session_.paused) return;
    if (!screenAccess_) {
        send(msg::notice{std::string(text::allowScreen)});
        return;
    }
    auto capture = parts_.makeCapture();
    session_.capture = capture;
    // The capture stores the callbacks below. A shared pointer to the capture in them would make
    // it own itself, and it would never be freed.
    std::weak_ptr<Sharing> self = weak_from_this();
    std::weak_ptr<PeerLink> link = session_.link;
    std::weak_ptr<CaptureRun> run = capture;
    capture->frame = [link](Bytes bytes) {
        if (auto session = link.lock()) session->sendPacket(Packet(Frame{std::move(bytes)}));
    };
    capture->audio = [link](Bytes bytes) {
        if (auto session = link.lock()) session->sendPacket(Packet(msg::audio{std::move(bytes)}));
    };
    capture->failed = [self, link, run](const std::string& failure) {
        auto sharing = self.lock();
        auto session = link.lock();
        auto failing = run.lock();
        // A late failure from a capture that has since been replaced must not clear its successor.
        if (!sharing || !session || !failing || sharing->session_.capture != failing) return;
        failing->stop();
        sharing->session_.capture = nullptr;
        session->sendPacket(Packet(msg::captureError{failure}));
    };
    // The choices are read when the job runs; a capture replaced meanwhile is not started.
    parts_.loop.post([self, run] {
        auto sharing = self.lock();
        auto starting = run.lock();
        if (!sharing || !starting || sharing->session_.capture != starting) return;
        // Starting from a posted job means that two restarts in one loop turn start only the
        // second capture, with the settings as they stand by then.
        starting->start(sharing->display_, sharing->quality_, sharing->session_.sound && sharing->audioAllowed_,
                        sharing->session_.useVideo);
    });
}

void Sharing::update() {
    if (!session_.link) return;
    Snapshot state;
    if (sharingAll_) {
        state.screens = screens_;
    } else {
        // With sharingAll_ off the device learns of the selected display only; the list is empty
        // if that display is gone.
        std::copy_if(screens_.begin(), screens_.end(), std::back_inserter(state.screens),
                     [this](const Screen& screen) { return screen.id == display_; });
    }
    state.selected = display_;
    state.input = allowed_ && accessibility_;
    if (allowed_) state.app = parts_.desktop.frontmostApp().value_or(std::string());
    state.battery = parts_.desktop.batteryLevel();
    state.mic = micDevice_ != 0;
    state.files = files_;
    state.clipboard = clipboard_ && allowed_;
    state.audio = audioAllowed_;
    state.capture = screenAccess_;
    state.intercom = parts_.intercom->channel();
    // lastSnapshot is empty in a fresh session and an empty optional equals no snapshot, so the
    // first one is always sent. After that only differences go out, which makes frequent calls
    // cheap.
    if (session_.lastSnapshot == state) return;
    session_.lastSnapshot = state;
    send(msg::snapshot{std::move(state)});
}

// Brings the controller in line with the desktop, then checks the invitation and the device. If a
// query throws, the remaining steps are skipped, and poll() lets the next run begin again from the
// top.
void Sharing::refresh() {
    if (micDevice_ != 0 && parts_.desktop.loopbacks().count(micDevice_) == 0) {
        setMicDevice(0);
        send(msg::notice{std::string(text::micStopped)});
    }

    std::vector<Screen> current = parts_.desktop.screens();
    if (current != screens_) assign(screens_, std::move(current), Field::screens);

    const bool shown = std::any_of(screens_.begin(), screens_.end(),
                                   [this](const Screen& screen) { return screen.id == display_; });
    if (!shown) {
        if (sharing_) {
            stop();
            assign(message_, std::string(text::displayGone), Field::message);
        }
        // Runs after stop(), so sharing never carries on with a display the user did not pick.
        if (!screens_.empty()) setDisplay(screens_.front().id);
    }

    const bool trusted = parts_.desktop.accessibility();
    if (trusted != accessibility_) {
        assign(accessibility_, trusted, Field::accessibility);
        if (!trusted) setAllowed(false);
    }

    const bool readable = parts_.desktop.screenAccess();
    if (readable != screenAccess_) {
        assign(screenAccess_, readable, Field::screenAccess);
        // When access is lost, this clears the link and restart() then returns early. When access
        // is gained, restart() gives a waiting session its picture.
        if (!readable) endSession();
        restart();
    }

    if (invite_) {
        // Rounded up, so 0.3 seconds left still counts as 1 and the invitation is cancelled only
        // once nothing is left.
        const double left = std::ceil(expiry_ - parts_.loop.now());
        assign(seconds_, left < 1 ? std::int64_t{0} : static_cast<std::int64_t>(left), Field::seconds);
        if (seconds_ < 1) cancelPair();
    }

    if (session_.link && parts_.loop.now() - lastPing_ > pingTimeout) {
        // A main thread that was held up (the process stopped, a long burst of typing) has not
        // read the pings that arrived meanwhile: read them before judging the device silent.
        auto link = session_.link;
        link->readArrived();
        // Reading may itself have ended or replaced the session, so the link is compared again
        // before the new ping time is judged.
        if (session_.link == link && parts_.loop.now() - lastPing_ > pingTimeout) endSession();
    }
    if (session_.link) update();
}

}  // namespace tidewell
