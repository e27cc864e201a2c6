#pragma once
// A HostPort whose state the test sets and whose calls it records, for the states a controller
// in loopback test mode cannot reach by itself (an intercom, loopback audio devices). Like the
// controller, it tells its observers after every call that may have changed something.
#include <string>
#include <vector>

#include "app/host_port.h"

namespace tidewell::app::testing {

class FakeHostPort : public HostPort {
public:
    HostSnapshot now;
    std::map<std::uint32_t, std::string> devices;
    std::vector<std::string> calls;
    // Whether the extra-display program is installed, and how often that was looked up.
    bool installed = false;
    int lookups = 0;
    // How often the views read the state.
    mutable int snapshots = 0;

    // Tells the views the state changed, as the controller's notification would.
    void changed() {
        for (const auto& observer : observers_) observer();
    }

    // The views that observed the port are gone (a window closed before a new one opens).
    void forgetObservers() { observers_.clear(); }

    HostSnapshot snapshot() const override {
        ++snapshots;
        return now;
    }
    void onChange(std::function<void()> observer) override { observers_.push_back(std::move(observer)); }

    void start() override { called("start"); }
    void stop() override { called("stop"); }
    void refresh() override { called("refresh"); }
    void newInvite() override { called("newInvite"); }
    void approve() override { called("approve"); }
    void cancelPair() override { called("cancelPair"); }
    void copyPairingCode() override { called("copyPairingCode"); }
    void extraDisplay() override { called("extraDisplay"); }
    bool extraDisplayInstalled() override {
        ++lookups;
        return installed;
    }
    void disconnect() override { called("disconnect"); }
    void revoke(const Uuid& peer) override { called("revoke " + peer.string()); }
    void showMessage(const std::string& text) override { set(now.state.message, text); }
    void setAllowed(bool on) override {
        now.allowed = on;
        set(now.state.allowed, on);
    }
    void setClipboard(bool on) override { set(now.clipboard, on); }
    void setFiles(bool on) override { set(now.files, on); }
    void setAudioAllowed(bool on) override { set(now.audioAllowed, on); }
    void setAwake(bool on) override { set(now.awake, on); }
    void setSharingAll(bool on) override { set(now.sharingAll, on); }
    void setDisplay(std::uint32_t display) override { set(now.display, display); }
    void setMicDevice(std::uint32_t device) override {
        calls.push_back("setMicDevice " + std::to_string(device));
        set(now.micDevice, device);
    }
    void setRoute(const std::string& route) override { set(now.route, route); }
    void approveIntercom(TalkDirection direction, const std::string& device) override {
        called("approveIntercom " + std::string(name(direction)) + " " + device);
    }
    void stopIntercom() override { called("stopIntercom"); }
    std::map<std::uint32_t, std::string> loopbacks() override { return devices; }

private:
    void called(std::string call) {
        calls.push_back(std::move(call));
        changed();
    }
    template <class T, class U>
    void set(T& field, const U& value) {
        field = value;
        changed();
    }

    std::vector<std::function<void()>> observers_;
};

}  // namespace tidewell::app::testing
