/*
 * Fills one HeadlessOptions from the command line and from the configuration files named there.
 * parseHeadlessOptions runs parseInto over the arguments; at "--config" that calls
 * parseConfigFile, which passes each line of the file back to parseInto as a list of one argument.
 * These calls write to the same object in reading order, so a later value replaces an earlier one.
 * The first error stops the parsing and is handed up as text, with an empty string meaning
 * success.
 */
#include "core/console/options.h"

#include <map>

#include "core/console/config_file.h"

namespace tidewell {
namespace {

// Declared early because parseConfigFile and parseInto call each other.
std::string parseInto(HeadlessOptions& o, const std::vector<std::string>& arguments, bool inFile);

// The file's lines are read as if they stood on the command line where --config stands.
std::string parseConfigFile(HeadlessOptions& o, const std::string& path) {
    const ConfigText file = readConfigFile(path);
    // A missing file has no error and empty text, so the loop below finds no lines and the options
    // stay as they were.
    if (!file.error.empty()) return file.error;
    for (const ConfigLine& line : configLines(file.text)) {
        const std::string where = path + ", line " + std::to_string(line.number) + ": ";
        if (line.argument.empty()) return where + "the option’s name is missing.";
        if (std::string error = parseInto(o, {line.argument}, true); !error.empty()) return where + error;
    }
    return {};
}

std::string parseInto(HeadlessOptions& o, const std::vector<std::string>& arguments, bool inFile) {
    // A pointer to member lets one lookup both recognise a name and tell which field to set.
    // Entries here can only turn a field on, which is why "--no-keep-awake", clearing one, is
    // handled apart.
    const std::map<std::string, bool HeadlessOptions::*> switches = {
        {"--allow-input", &HeadlessOptions::allowInput},
        {"--allow-clipboard", &HeadlessOptions::allowClipboard},
        {"--allow-files", &HeadlessOptions::allowFiles},
        {"--allow-audio", &HeadlessOptions::allowAudio},
        {"--all-displays", &HeadlessOptions::allDisplays},
        {"--local-test", &HeadlessOptions::localTest},
        {"--virtual-display", &HeadlessOptions::virtualDisplay},
        {"--help", &HeadlessOptions::help},
    };
    const std::map<std::string, std::optional<std::string> HeadlessOptions::*> values = {
        {"--route", &HeadlessOptions::route},
        {"--display", &HeadlessOptions::display},
        {"--secrets", &HeadlessOptions::secrets},
        {"--mic-device", &HeadlessOptions::micDevice},
        {"--config", nullptr},  // not kept: the file is read where it stands
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        std::optional<std::string> inlineValue;
        // Splits at the first "=": "--mic-device=a=b" becomes the name "--mic-device" and the
        // value "a=b". argument is a copy, so arguments[i] stays whole for the message about an
        // unknown option.
        if (const auto equals = argument.find('='); argument.starts_with("--") && equals != std::string::npos) {
            inlineValue = argument.substr(equals + 1);
            argument.resize(equals);
        }
        if (argument == "--headless" && !inlineValue) continue;
        if (argument == "-h" && !inlineValue) argument = "--help";
        if (argument == "--no-keep-awake" && !inlineValue) {
            o.keepAwake = false;
            continue;
        }
        // A switch takes no value. "--allow-input=yes", or "allow-input = yes" in a file, matches
        // no branch and is reported as unknown.
        if (const auto s = switches.find(argument); s != switches.end() && !inlineValue) {
            o.*(s->second) = true;
            continue;
        }
        if (const auto v = values.find(argument); v != values.end()) {
            if (!inlineValue) {
                if (i + 1 >= arguments.size()) return argument + " needs a value.";
                // Takes the next argument as the value whatever it begins with; the increment
                // keeps the loop from reading it again as an option.
                inlineValue = arguments[++i];
            }
            // Catches both "--route=" and an empty following argument, so a stored value is never
            // an empty string.
            if (inlineValue->empty()) return argument + " needs a value.";
            // Null marks "--config", and the test has to come before the assignment below, because
            // a null member pointer must not be applied to an object.
            if (!v->second) {
                // Keeps the recursion to one level; a file that named itself would otherwise be
                // read without end.
                if (inFile) return "--config can’t be used inside a configuration file.";
                // Position decides between the file and the command line: with "--config FILE
                // --route B" the route is B, while with "--route B --config FILE" a route in the
                // file replaces it.
                if (std::string error = parseConfigFile(o, *inlineValue); !error.empty()) return error;
                continue;
            }
            o.*(v->second) = *inlineValue;
            continue;
        }
        return "Unknown option: " + arguments[i];
    }
    return {};
}

}  // namespace

ParsedOptions parseHeadlessOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    // After an error, options already holds whatever stood before the faulty argument, so the
    // error is to be checked first.
    parsed.error = parseInto(parsed.options, arguments, false);
    return parsed;
}

std::string headlessUsage(const std::string& program) {
    // A raw string prints its line breaks, indentation and quotation marks as they stand. It ends
    // at the first closing parenthesis directly followed by a double quotation mark, so the help
    // text must not contain that pair.
    return "Usage: " + program + R"( --headless [options]
Shares this computer's screen with one paired device, from the terminal.

  --allow-input       allow keyboard and pointer control
  --allow-clipboard   allow the device to read clipboard text
  --allow-files       allow receiving files (into Downloads/Tidewell)
  --allow-audio       allow streaming this computer's sound
  --all-displays      let the device switch between displays
  --no-keep-awake     let the computer sleep while sharing
  --route ADDRESS     the address new invitations carry (host name or VPN address)
  --display ID        the display to share, by id or name
  --virtual-display   share a private virtual desktop (Xvfb with openbox), ended on exit
  --mic-device DEVICE play the device's microphone into this loopback output (a null sink),
                      by id or name, so that applications here can record it from its monitor
  --secrets DIR       keep the identity and paired devices in files in DIR (mode 0700)
                      instead of the Secret Service
  --local-test        loopback test mode: throw-away identity, loopback only, no polling
  --config FILE       read options from FILE, one a line, named without the dashes
                      ("allow-input", "mic-device = NAME"); a missing FILE holds none
  --version           print the version and stop

Commands on standard input: y (approve), n (decline), invite, disconnect,
revoke NAME, devices, quit. When the device requests intercom: speakers (play its
voice here), microphone (send this computer's microphone to it), stop (refuse or
end it); either direction first checks that you own this computer (the desktop's
polkit agent, or your password asked here).
)";
}

}  // namespace tidewell
