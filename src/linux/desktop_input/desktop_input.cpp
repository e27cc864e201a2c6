#include "linux/desktop_input/desktop_input.h"

namespace tidewell {

std::unique_ptr<DesktopInput> DesktopInput::open(Loop& loop, Displays& displays, AudioDevices& audioDevices,
                                                 std::function<std::optional<std::string>()> clipboardText,
                                                 const char* display) {
    auto x = x11::XConnection::open(display);
    if (!x) return nullptr;
    return std::unique_ptr<DesktopInput>(new DesktopInput(loop, displays, audioDevices, std::move(clipboardText), std::move(x)));
}

DesktopInput::DesktopInput(Loop& loop, Displays& displays, AudioDevices& audioDevices, std::function<std::optional<std::string>()> clipboardText,
                           std::shared_ptr<x11::XConnection> x)
    : loop_(loop),
      displays_(displays),
      audioDevices_(audioDevices),
      clipboardText_(std::move(clipboardText)),
      x_(std::move(x)),
      poster_(x_, loop),
      power_(x_),
      applications_(loop, x_),
      accessibility_(x_),
      permission_(x_) {}

Input::Platform DesktopInput::platform() {
    return {loop_, poster_, displays_, power_, applications_, accessibility_, permission_, powerSources_,
            audioDevices_, clipboardText_};
}

}  // namespace tidewell
