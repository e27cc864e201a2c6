#include "app/intercom_panel.h"

namespace tidewell::app {

IntercomPanelOf::IntercomPanelOf(std::shared_ptr<Intercom> intercom, std::string soundIssue,
                                 std::function<void()> changed)
    : intercom_(std::move(intercom)), soundIssue_(std::move(soundIssue)) {
    intercom_->changed = std::move(changed);
}

// The intercom outlives the window; it must not call into a panel that is gone.
IntercomPanelOf::~IntercomPanelOf() { intercom_->changed = nullptr; }

}  // namespace tidewell::app
