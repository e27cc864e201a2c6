#pragma once
// What the window reads from and asks of the controller and its intercom. The application binds
// the real controller behind it (sharing_port.h); the views only see this.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/protocol/records.h"
#include "core/ui/sharing_state.h"

namespace tidewell::app {

// A copy of the controller's observable state, taken on each change notification.
struct HostSnapshot {
    tidewell::SharingState state;
    std::vector<Endpoint> peers;
    std::vector<Screen> screens;
    std::uint32_t display = 0;
    std::string route;
    std::string confirmationCode;
    std::string pairingCode;   // "tidewell:2:…" while an invitation is open, else empty
    bool allowed = false;
    bool clipboard = false;
    bool files = false;
    bool audioAllowed = false;
    bool awake = true;
    bool sharingAll = false;
    std::uint32_t micDevice = 0;
};

class HostPort {
public:
    virtual ~HostPort() = default;

    virtual HostSnapshot snapshot() const = 0;
    // Called (on the main thread) after every batch of changes.
    virtual void onChange(std::function<void()> changed) = 0;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void refresh() = 0;
    virtual void newInvite() = 0;
    virtual void approve() = 0;
    virtual void cancelPair() = 0;
    virtual void copyPairingCode() = 0;
    virtual void extraDisplay() = 0;
    // Reads every applications folder: asked only when the answer comes on screen.
    virtual bool extraDisplayInstalled() = 0;
    // "Disconnect": goodbye on the session link when there is one, then the clean-up.
    virtual void disconnect() = 0;
    virtual void revoke(const Uuid& peer) = 0;
    // The red message line, written by the window itself when the login item fails.
    virtual void showMessage(const std::string& text) = 0;

    virtual void setAllowed(bool on) = 0;
    virtual void setClipboard(bool on) = 0;
    virtual void setFiles(bool on) = 0;
    virtual void setAudioAllowed(bool on) = 0;
    virtual void setAwake(bool on) = 0;
    virtual void setSharingAll(bool on) = 0;
    virtual void setDisplay(std::uint32_t display) = 0;
    virtual void setMicDevice(std::uint32_t device) = 0;
    virtual void setRoute(const std::string& route) = 0;

    // Intercom.
    virtual void approveIntercom(TalkDirection direction, const std::string& device) = 0;
    virtual void stopIntercom() = 0;
    virtual std::map<std::uint32_t, std::string> loopbacks() = 0;
};

}  // namespace tidewell::app
