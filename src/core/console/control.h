#pragma once
// The control command, `tidewell-host-ctl`: what it is asked on its command line, what the owner
// types while it watches, the bus names it and the running host meet at, and the texts both show.
#include <string>
#include <string_view>
#include <vector>

namespace tidewell {

// Where a running host answers on the user's session bus.
namespace control {
constexpr const char* service = "org.tidewell.Host";
constexpr const char* path = "/org/tidewell/Host";
constexpr const char* interface = "org.tidewell.Host1";
// Error names of the replies.
constexpr const char* refused = "org.tidewell.Host1.Error.Refused";  // the host said why not
constexpr const char* noWindow = "org.tidewell.Host1.Error.NoWindow";  // a terminal host has none to raise
}  // namespace control

struct ControlRequest {
    enum class Kind { status, invite, watch, approve, decline, disconnect, devices, revoke, allow, help };
    Kind kind = Kind::help;
    std::string argument;  // the digits of `approve` (may be empty), the device of `revoke`, "input on" of `allow`
    bool operator==(const ControlRequest&) const = default;
};

struct ParsedControl {
    ControlRequest request;
    std::string error;  // empty when the command line was understood
};

// The arguments after the program name (or after `tidewell-host ctl`).
ParsedControl parseControlArguments(const std::vector<std::string>& arguments);

// What `help` prints.
std::string controlUsage(const std::string& program);

// A line typed while watching.
struct WatchAnswer {
    enum class Kind { none, approve, decline, quit, unknown };
    Kind kind = Kind::none;
    std::string digits;  // of `approve`
    bool operator==(const WatchAnswer&) const = default;
};

// Six digits approve the request showing them; "n" declines; "q" stops watching.
WatchAnswer parseWatchAnswer(std::string_view line);

// True for exactly six ASCII digits.
bool sixDigits(std::string_view text);

// How a pairing request is shown: its digits first, then the device's name, quoted, so a name
// cannot show digits of its own where the person looks for the code. Safe for a terminal.
std::vector<std::string> pairRequestLines(std::string_view digits, std::string_view name);

}  // namespace tidewell
