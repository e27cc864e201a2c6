#pragma once
// The command line of the terminal host.
#include <optional>
#include <string>
#include <vector>

namespace tidewell {

struct HeadlessOptions {
    bool allowInput = false;
    bool allowClipboard = false;
    bool allowFiles = false;
    bool allowAudio = false;
    bool allDisplays = false;
    bool keepAwake = true;
    bool localTest = false;
    bool virtualDisplay = false;
    bool help = false;
    std::optional<std::string> route;
    std::optional<std::string> display;  // a display's id or its name
    std::optional<std::string> secrets;  // folder of the file secret store
    std::optional<std::string> micDevice;  // the loopback device for the device's microphone, id or name
};

struct ParsedOptions {
    HeadlessOptions options;
    std::string error;  // empty when the command line was understood
};

// The arguments after the program name; "--headless" itself is accepted and ignored.
ParsedOptions parseHeadlessOptions(const std::vector<std::string>& arguments);

// What --help prints.
std::string headlessUsage(const std::string& program);

}  // namespace tidewell
