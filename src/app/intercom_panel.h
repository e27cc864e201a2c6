#pragma once
// The audio panel's view of the real intercom: whether an owner check is on screen, the last
// stop reason (or, when there is none, why there is no sound at all), and the approval of one
// direction.
#include <functional>
#include <memory>
#include <string>

#include "app/sharing_port.h"
#include "core/intercom/intercom.h"

namespace tidewell::app {

class IntercomPanelOf : public IntercomPanel {
public:
    // changed: called whenever the channel, the owner check or the stop reason changes.
    // soundIssue: why the host has no sound (no sound server), or empty.
    IntercomPanelOf(std::shared_ptr<Intercom> intercom, std::string soundIssue, std::function<void()> changed);
    ~IntercomPanelOf() override;

    bool authorizing() const override { return intercom_->authorizing(); }
    std::string issue() const override {
        return intercom_->issue().empty() ? soundIssue_ : intercom_->issue();
    }
    void approve(TalkDirection direction, const std::string& device) override {
        intercom_->approve(direction, device);
    }

private:
    std::shared_ptr<Intercom> intercom_;
    std::string soundIssue_;
};

}  // namespace tidewell::app
