#pragma once
// One line typed on the terminal host's standard input.
#include <optional>
#include <string>
#include <string_view>

namespace tidewell {

struct Command {
    enum class Kind {
        none, approve, decline, status, allow, invite, disconnect, revoke, devices, speakers, microphone, stopIntercom, quit, help,
        unknown
    };
    Kind kind = Kind::none;
    // the device name of `revoke`, what `allow` sets, the line of `unknown`, the digits an answer is for
    std::string argument;
    bool operator==(const Command&) const = default;
};

// "y", "n", "status", "allow WHAT on|off", "invite", "disconnect", "revoke NAME", "devices", "speakers", "microphone", "stop",
// "quit", "help"; words in any case,
// surrounding white space ignored; an empty line is `none`.
Command parseCommand(std::string_view line);

// What the device may do besides showing the screen, switched by "allow WHAT on|off".
struct AllowChoice {
    enum class What { input, clipboard, files, audio };
    What what;
    bool on;
    bool operator==(const AllowChoice&) const = default;
};
// "input on", "clipboard off", "files on", "audio off" (any case); none otherwise.
std::optional<AllowChoice> parseAllow(std::string_view argument);

// `text` without the spaces, tabs and line ends around it.
std::string_view trimmedAscii(std::string_view text);
// `text` with the ASCII letters in lower case.
std::string lowerAscii(std::string_view text);

}  // namespace tidewell
