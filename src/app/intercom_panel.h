#pragma once
// The audio panel's view of the real intercom: whether an owner check is on screen, the last
// stop reason, and the approval of one direction.
#include <functional>
#include <memory>

#include "app/sharing_port.h"
#include "intercom/intercom.h"

namespace tidewell::app {

class IntercomPanelOf : public IntercomPanel {
public:
    // changed: called whenever the channel, the owner check or the stop reason changes.
    IntercomPanelOf(std::shared_ptr<Intercom> intercom, std::function<void()> changed);
    ~IntercomPanelOf() override;

    bool authorizing() const override { return intercom_->authorizing(); }
    std::string issue() const override { return intercom_->issue(); }
    void approve(TalkDirection direction, const std::string& device) override {
        intercom_->approve(direction, device);
    }

private:
    std::shared_ptr<Intercom> intercom_;
};

}  // namespace tidewell::app
