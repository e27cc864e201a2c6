#include "linux/desktop_input/desktop_input.h"

#include "audio/pulse_audio.h"
#include "audio/unavailable_audio.h"

namespace tidewell {

std::unique_ptr<DesktopInput> DesktopInput::open(Loop& loop, Displays& displays, AudioDevices& audioDevices,
                                                 std::function<std::optional<std::string>()> clipboardText,
                                                 const char* display) {
    auto x = x11::XConnection::open(display);
    if (!x) return nullptr;
    return std::unique_ptr<DesktopInput>(
        new DesktopInput(loop, displays, audioDevices, nullptr, std::move(clipboardText), std::move(x)));
}

std::unique_ptr<DesktopInput> DesktopInput::open(Loop& loop, Displays& displays,
                                                 std::function<std::optional<std::string>()> clipboardText,
                                                 const char* display) {
    auto x = x11::XConnection::open(display);
    if (!x) return nullptr;
    std::shared_ptr<AudioDevices> devices;
    if (auto sound = linux_audio::PulseAudio::connect()) devices = sound->devices();
    if (!devices) devices = std::make_shared<linux_audio::UnavailableDevices>();
    AudioDevices& list = *devices;
    return std::unique_ptr<DesktopInput>(
        new DesktopInput(loop, displays, list, std::move(devices), std::move(clipboardText), std::move(x)));
}

DesktopInput::DesktopInput(Loop& loop, Displays& displays, AudioDevices& audioDevices,
                           std::shared_ptr<AudioDevices> owned,
                           std::function<std::optional<std::string>()> clipboardText,
                           std::shared_ptr<x11::XConnection> x)
    : loop_(loop),
      displays_(displays),
      ownedDevices_(std::move(owned)),
      audioDevices_(audioDevices),
      clipboardText_(std::move(clipboardText)),
      x_(std::move(x)),
      poster_(x_),
      targets_(x_, {}),
      gate_(poster_, targets_),
      power_(x_),
      applications_(loop, x_),
      accessibility_(x_),
      permission_(x_) {}

Input::Platform DesktopInput::platform() {
    return {loop_, gate_, displays_, power_, applications_, accessibility_, permission_, powerSources_,
            audioDevices_, clipboardText_};
}

}  // namespace tidewell
