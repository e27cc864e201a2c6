#pragma once
// One line typed on the terminal host's standard input.
#include <string>
#include <string_view>

namespace tidewell {

struct Command {
    enum class Kind {
        none, approve, decline, status, invite, disconnect, revoke, devices, speakers, microphone, stopIntercom, quit, help,
        unknown
    };
    Kind kind = Kind::none;
    std::string argument;  // the device name of `revoke`, the line of `unknown`, the digits an answer is for
    bool operator==(const Command&) const = default;
};

// "y", "n", "status", "invite", "disconnect", "revoke NAME", "devices", "speakers", "microphone", "stop",
// "quit", "help"; words in any case,
// surrounding white space ignored; an empty line is `none`.
Command parseCommand(std::string_view line);

// `text` without the spaces, tabs and line ends around it.
std::string_view trimmedAscii(std::string_view text);
// `text` with the ASCII letters in lower case.
std::string lowerAscii(std::string_view text);

}  // namespace tidewell
