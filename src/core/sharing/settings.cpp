// Revoking devices, the virtual-display helper and the side effects of the settings.
#include <algorithm>

#include "core/sharing/sharing.h"

namespace tidewell {

// The shorter list is stored before anything else changes. If that fails, sharing stops
// altogether, since the stored list may still name the device.
void Sharing::revoke(const Endpoint& peer) {
    std::vector<Endpoint> remaining;
    std::copy_if(peers_.begin(), peers_.end(), std::back_inserter(remaining),
                 [&](const Endpoint& stored) { return stored.id != peer.id; });
    bool saved = false;
    // When the list was not loaded nothing is written, and this counts as a failed save.
    if (loaded_) {
        try {
            write_(remaining);
            saved = true;
        } catch (...) {
        }
    }
    if (!saved) {
        stop();
        assign(message_, std::string(text::revokeFailed), Field::message);
        return;
    }
    assign(peers_, std::move(remaining), Field::peers);
    cancelListener(peer.id);
    if (active_ && active_->id == peer.id) endSession();
}

// Adds or removes the desktop's own virtual display where it has one. Elsewhere it launches the
// helper application, or opens its page when it is not installed. Does nothing while sharing.
void Sharing::extraDisplay() {
    if (sharing_) return;
    if (VirtualDisplays* own = parts_.desktop.virtualDisplays()) {
        if (own->present()) {
            own->remove();
            changed(Field::extraDisplay);
            return;
        }
        // The answer may come after the controller is gone, hence the weak pointer. The field is
        // announced on failure too, along with the error text.
        own->add([self = weak_from_this()](const std::optional<std::string>& error) {
            if (auto sharing = self.lock()) {
                sharing->changed(Field::extraDisplay);
                sharing->assign(sharing->message_, error ? *error : std::string(text::ownExtraDisplayAdded),
                                Field::message);
            }
        });
        return;
    }
    const auto location = parts_.applications.find(parts_.extraDisplayApp);
    if (!location) {
        parts_.urls.open(parts_.extraDisplayPage);
        return;
    }
    parts_.applications.launch(*location, [self = weak_from_this()](const std::optional<std::string>& error) {
        if (auto sharing = self.lock()) {
            sharing->assign(sharing->message_, error ? *error : std::string(text::extraDisplayStarted),
                            Field::message);
        }
    });
}

// Covers only the desktop's own virtual display; it stays false when the helper application
// provides one.
bool Sharing::extraDisplayAdded() const {
    VirtualDisplays* own = parts_.desktop.virtualDisplays();
    return own && own->present();
}

void Sharing::setAllowed(bool value) {
    assign(allowed_, value, Field::allowed);
    // Once control is off, handle stops the device's own release message, so a button held at that
    // moment has to be let go here.
    if (!value) releaseButton();
    update();
}

void Sharing::setClipboard(bool value) {
    assign(clipboard_, value, Field::clipboard);
    update();
}

void Sharing::setFiles(bool value) {
    assign(files_, value, Field::files);
    if (!value && session_.transfer) {
        // Copied because id() returns a reference into the transfer, which the next line may
        // destroy.
        const Uuid id = session_.transfer->id();
        session_.transfer.reset();
        send(msg::transferFailed{id, std::string(text::filesDisabled)});
    }
    update();
}

void Sharing::setAudioAllowed(bool value) {
    assign(audioAllowed_, value, Field::audioAllowed);
    // Allowing audio again does not bring the session's sound back; the device has to ask for it.
    if (!value) session_.sound = false;
    update();
    restart();
}

void Sharing::setAwake(bool value) {
    assign(awake_, value, Field::awake);
    applyActivityRule();
}

// Also reached from the device's select message. The early return spares a capture restart when
// the display stays the same.
void Sharing::setDisplay(std::uint32_t value) {
    if (value == display_) return;
    assign(display_, value, Field::display);
    releaseButton();
    restart();
    update();
}

void Sharing::setSharingAll(bool value) {
    assign(sharingAll_, value, Field::sharingAll);
    update();
}

void Sharing::setMicDevice(std::uint32_t value) {
    assign(micDevice_, value, Field::micDevice);
    parts_.player->reset();
    // The microphone output and the intercom exclude each other, so choosing a device ends a
    // running channel. firstGroup refuses new ones while micDevice_ is not zero.
    if (value != 0) parts_.intercom->stop("");
    update();
}

// Stored as typed; newInvite trims and checks it when an invitation is made.
void Sharing::setRoute(std::string value) { assign(route_, std::move(value), Field::route); }

}  // namespace tidewell
