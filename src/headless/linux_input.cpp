/*
 * Opens one X connection and builds the input injector on top of it. The poster, power,
 * applications and accessibility parts share that connection.
 */
#include "headless/linux_input.h"

namespace tidewell {

std::unique_ptr<LinuxInput> LinuxInput::open(Loop& loop, Displays& displays,
                                             std::function<std::optional<std::string>()> clipboardText) {
    auto connection = x11::XConnection::open();
    if (!connection) return nullptr;
    return std::make_unique<LinuxInput>(loop, displays, std::move(connection), std::move(clipboardText));
}

// Members are built in the order the class declares them: the connection before its users, and the
// poster before permission_, which keeps a reference to it.
LinuxInput::LinuxInput(Loop& loop, Displays& displays, std::shared_ptr<x11::XConnection> connection,
                       std::function<std::optional<std::string>()> clipboardText)
    : connection_(std::move(connection)),
      poster_(connection_, loop),
      power_(connection_),
      applications_(std::make_unique<apps::DesktopApplications>(loop, connection_)),
      accessibility_(connection_),
      permission_(poster_) {
    // Comes last because it is given the parts built above.
    input_ = Input::create({loop, poster_, displays, power_, *applications_, accessibility_, permission_,
                            batteries_, audioDevices_, std::move(clipboardText)});
}

}  // namespace tidewell
