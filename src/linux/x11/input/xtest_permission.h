#pragma once
// The Accessibility right on X11: synthetic input is possible when the server offers XTest.
// Menus and protected entry also need the accessibility bus; without it they answer nothing.
#include <memory>

#include "linux/x11/connection.h"
#include "core/platform/accessibility.h"

namespace tidewell::x11 {

class XTestPermission : public AccessibilityPermission {
public:
    explicit XTestPermission(std::shared_ptr<XConnection> connection) : connection_(std::move(connection)) {}
    bool trusted() override;

private:
    std::shared_ptr<XConnection> connection_;
};

}  // namespace tidewell::x11
