#pragma once
// The window's HostPort bound to the real controller: a copy of its state is taken whenever it
// reports a change, and every action goes straight to it.
#include <memory>
#include <vector>

#include "app/host_port.h"
#include "core/sharing/sharing.h"

namespace tidewell::app {

// What the audio panel needs of the intercom beyond what the controller shows of it.
class IntercomPanel {
public:
    virtual ~IntercomPanel() = default;
    virtual bool authorizing() const = 0;
    virtual std::string issue() const = 0;
    virtual void approve(TalkDirection direction, const std::string& device) = 0;
};

// What the desktop's backend says of itself once, at start, for the permission rows and the
// own-window notice.
struct DesktopNotes {
    bool ownWindowsHidden = true;
    std::string screenIssue;  // why the screen cannot be read where no setting grants it
};

class SharingPort : public HostPort {
public:
    // intercom: null when the host runs without a voice intercom; the panel then only ever
    // shows the idle intercom.
    SharingPort(std::shared_ptr<Sharing> sharing, DesktopState& desktop, AppLauncher& applications,
                std::string extraDisplayApp, IntercomPanel* intercom, DesktopNotes notes = {});

    // The intercom reports its own changes (authorizing, issue) through this.
    void intercomChanged();
    Sharing& sharing() { return *sharing_; }

    HostSnapshot snapshot() const override;
    void onChange(std::function<void()> changed) override;

    void start() override;
    void stop() override;
    void refresh() override;
    void newInvite() override;
    void approve() override;
    void cancelPair() override;
    void copyPairingCode() override;
    void extraDisplay() override;
    bool extraDisplayInstalled() override;
    void disconnect() override;
    void revoke(const Uuid& peer) override;
    void showMessage(const std::string& text) override;
    void setAllowed(bool on) override;
    void setClipboard(bool on) override;
    void setFiles(bool on) override;
    void setAudioAllowed(bool on) override;
    void setAwake(bool on) override;
    void setSharingAll(bool on) override;
    void setDisplay(std::uint32_t display) override;
    void setMicDevice(std::uint32_t device) override;
    void setRoute(const std::string& route) override;
    void approveIntercom(TalkDirection direction, const std::string& device) override;
    void stopIntercom() override;
    std::map<std::uint32_t, std::string> loopbacks() override;

private:
    void notify();

    std::shared_ptr<Sharing> sharing_;
    DesktopState& desktop_;
    AppLauncher& applications_;
    std::string extraDisplayApp_;
    IntercomPanel* intercom_;
    DesktopNotes notes_;
    Sharing::Subscription subscription_;
    std::vector<std::function<void()>> observers_;
    // The window's own message (a failed login item), shown until the controller has one.
    std::string ownMessage_;
};

}  // namespace tidewell::app
