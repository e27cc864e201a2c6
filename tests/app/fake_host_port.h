#pragma once
// A HostPort whose state the test sets and whose calls it records, for the states a controller
// in loopback test mode cannot reach by itself (an intercom, loopback audio devices).
#include <string>
#include <vector>

#include "app/host_port.h"

namespace tidewell::app::testing {

class FakeHostPort : public HostPort {
public:
    HostSnapshot now;
    std::map<std::uint32_t, std::string> devices;
    std::vector<std::string> calls;

    // Tells the views the state changed, as the controller's notification would.
    void changed() {
        for (const auto& observer : observers_) observer();
    }

    // The views that observed the port are gone (a window closed before a new one opens).
    void forgetObservers() { observers_.clear(); }

    HostSnapshot snapshot() const override { return now; }
    void onChange(std::function<void()> observer) override { observers_.push_back(std::move(observer)); }

    void start() override { calls.push_back("start"); }
    void stop() override { calls.push_back("stop"); }
    void refresh() override { calls.push_back("refresh"); }
    void newInvite() override { calls.push_back("newInvite"); }
    void approve() override { calls.push_back("approve"); }
    void cancelPair() override { calls.push_back("cancelPair"); }
    void copyPairingCode() override { calls.push_back("copyPairingCode"); }
    void extraDisplay() override { calls.push_back("extraDisplay"); }
    bool extraDisplayInstalled() override { return false; }
    void disconnect() override { calls.push_back("disconnect"); }
    void revoke(const Uuid& peer) override { calls.push_back("revoke " + peer.string()); }
    void showMessage(const std::string& text) override { now.state.message = text; }
    void setAllowed(bool on) override { now.allowed = now.state.allowed = on; }
    void setClipboard(bool on) override { now.clipboard = on; }
    void setFiles(bool on) override { now.files = on; }
    void setAudioAllowed(bool on) override { now.audioAllowed = on; }
    void setAwake(bool on) override { now.awake = on; }
    void setSharingAll(bool on) override { now.sharingAll = on; }
    void setDisplay(std::uint32_t display) override { now.display = display; }
    void setMicDevice(std::uint32_t device) override {
        calls.push_back("setMicDevice " + std::to_string(device));
        now.micDevice = device;
    }
    void setRoute(const std::string& route) override { now.route = route; }
    void approveIntercom(TalkDirection direction, const std::string& device) override {
        calls.push_back("approveIntercom " + std::string(name(direction)) + " " + device);
    }
    void stopIntercom() override { calls.push_back("stopIntercom"); }
    std::map<std::uint32_t, std::string> loopbacks() override { return devices; }

private:
    std::vector<std::function<void()>> observers_;
};

}  // namespace tidewell::app::testing
