/*
 * Turns typed words into values: command-line arguments into a ControlRequest, and a line entered
 * during a watch into a WatchAnswer. The parsers carry nothing out; a command-line mistake travels
 * as text beside the request. Both use sixDigits, so a pairing code has the same form in either
 * place. An unexpected command word, a request's digits and a device's name are escaped before
 * they go into a message.
 */
#include "core/console/control.h"

#include <algorithm>

#include "core/console/command.h"
#include "core/console/visible_text.h"

namespace tidewell {

bool sixDigits(std::string_view text) {
    // Compares characters directly, so the locale plays no part. "12345" fails on its length, "12
    // 456" on the space.
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ParsedControl parseControlArguments(const std::vector<std::string>& arguments) {
    using Kind = ControlRequest::Kind;
    // Shares Kind::help with a typed "help"; only the error text tells the two apart.
    if (arguments.empty()) return {{Kind::help, {}}, "Say what to do: status, invite, watch, approve, decline, "
                                                      "disconnect, devices, revoke or allow."};
    const std::string& word = arguments.front();
    const std::size_t extra = arguments.size() - 1;
    // For commands that stand alone. "status now" leaves extra at 1 and returns Kind::status
    // together with an error, so a caller has to look at the error before it acts on the kind.
    const auto alone = [&](Kind kind) -> ParsedControl {
        if (extra != 0) return {{kind, {}}, "“" + visibleText(word) + "” takes no arguments."};
        return {{kind, {}}, {}};
    };
    if (word == "status") return alone(Kind::status);
    if (word == "invite") return alone(Kind::invite);
    if (word == "watch") return alone(Kind::watch);
    if (word == "decline") return alone(Kind::decline);
    if (word == "disconnect") return alone(Kind::disconnect);
    if (word == "devices") return alone(Kind::devices);
    if (word == "help" || word == "--help" || word == "-h") return alone(Kind::help);
    if (word == "approve") {
        // A bare "approve" leaves the argument empty, meaning no particular code was named.
        // "approve 123456" carries the digits, while "approve 12345" falls through to the error.
        if (extra == 0) return {{Kind::approve, {}}, {}};
        if (extra == 1 && sixDigits(arguments[1])) return {{Kind::approve, arguments[1]}, {}};
        return {{Kind::approve, {}}, "“approve” takes the six digits the device shows, or nothing."};
    }
    if (word == "allow") {
        if (extra == 2) {
            // "allow input on" becomes "input on". parseAllow serves only as the check here: the
            // joined words go into the request, not its result.
            const std::string choice = arguments[1] + " " + arguments[2];
            if (parseAllow(choice)) return {{Kind::allow, choice}, {}};
        }
        return {{Kind::allow, {}}, "“allow” takes what and whether: input, clipboard, files or audio, then on or off."};
    }
    if (word == "revoke") {
        // Trimming only decides whether the argument is blank; the request carries it as typed,
        // outer spaces included. A name containing spaces has to arrive as one argument, since a
        // second one is an error.
        if (extra == 1 && !trimmedAscii(arguments[1]).empty()) return {{Kind::revoke, arguments[1]}, {}};
        return {{Kind::revoke, {}}, "“revoke” takes one device: its number from “devices”, its name, or “all”."};
    }
    return {{Kind::help, {}}, "Unknown command “" + visibleText(word) + "”."};
}

std::string controlUsage(const std::string& program) {
    return "Usage: " + program + " COMMAND\n"
           "Controls the Tidewell host running for this user (the service or a terminal host).\n"
           "\n"
           "  status          whether sharing is on, the session, a waiting request, paired devices\n"
           "  invite          a new pairing code, with its QR code\n"
           "  watch           prints pairing requests as they come; type the six digits shown to\n"
           "                  approve one, n to decline, q to stop watching\n"
           "  approve [DIGITS]  approves the waiting request (only if it shows DIGITS, when given)\n"
           "  decline         declines the waiting request\n"
           "  disconnect      ends the session\n"
           "  devices         the paired devices, numbered\n"
           "  revoke NUMBER|NAME|all   removes paired devices\n"
           "  allow input|clipboard|files|audio on|off   what the device may do besides viewing\n"
           "  --version       the version\n";
}

WatchAnswer parseWatchAnswer(std::string_view line) {
    using Kind = WatchAnswer::Kind;
    const std::string_view text = trimmedAscii(line);
    // A blank line gives Kind::none, which keeps a bare Enter apart from a mistyped word,
    // Kind::unknown.
    if (text.empty()) return {};
    // text is a view into the caller's line, so the digits are copied into a string the answer
    // owns.
    if (sixDigits(text)) return {Kind::approve, std::string(text)};
    const std::string word = lowerAscii(text);
    if (word == "n" || word == "no" || word == "decline") return {Kind::decline, {}};
    if (word == "q" || word == "quit" || word == "exit") return {Kind::quit, {}};
    return {Kind::unknown, {}};
}

std::vector<std::string> pairRequestLines(std::string_view digits, std::string_view name) {
    // The list stays at two lines whatever the name holds, because a newline inside it comes out
    // as a written escape.
    return {"A device asks to pair, showing the code " + visibleText(digits) + ".",
            "It calls itself " + quotedText(name) + "."};
}

}  // namespace tidewell
