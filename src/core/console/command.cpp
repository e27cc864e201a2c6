/*
 * Turns a typed line into a Command without acting on it. The first word, in lower case, picks the
 * kind; the remainder is kept only for the kinds that take an argument. What follows "allow" is
 * passed on unchecked, and parseAllow() decides separately whether it makes sense.
 */
#include "core/console/command.h"

#include <algorithm>

namespace tidewell {

std::string_view trimmedAscii(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // Still a view into the caller's text, which must outlive it; all-blank input gives an empty
    // view.
    return text;
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    // Bytes outside A to Z pass unchanged whatever the locale, so UTF-8 sequences stay intact.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    return out;
}

std::optional<AllowChoice> parseAllow(std::string_view argument) {
    using What = AllowChoice::What;
    const std::string text = lowerAscii(trimmedAscii(argument));
    const auto space = text.find_first_of(" \t");
    if (space == std::string::npos) return std::nullopt;
    const std::string word = text.substr(0, space);
    // Everything after the first word counts as the state: "Input  ON" gives "on", while "input on
    // now" gives "on now" and is rejected.
    const std::string_view state = trimmedAscii(std::string_view(text).substr(space));
    if (state != "on" && state != "off") return std::nullopt;
    const bool on = state == "on";
    if (word == "input") return AllowChoice{What::input, on};
    if (word == "clipboard") return AllowChoice{What::clipboard, on};
    if (word == "files") return AllowChoice{What::files, on};
    if (word == "audio") return AllowChoice{What::audio, on};
    return std::nullopt;
}

Command parseCommand(std::string_view line) {
    using Kind = Command::Kind;
    const std::string_view text = trimmedAscii(line);
    if (text.empty()) return {};
    const auto space = text.find_first_of(" \t");
    const std::string word = lowerAscii(text.substr(0, space));
    // Cut from the original text rather than the lowered word, so a device name keeps its case and
    // inner spaces.
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view{} : trimmedAscii(text.substr(space));
    if (word == "allow") return {Kind::allow, std::string(rest)};
    if (word == "revoke") {
        if (rest.empty()) return {Kind::unknown, std::string(text)};
        return {Kind::revoke, std::string(rest)};
    }
    // From here on no command takes an argument, so "status now" is unknown rather than read as
    // "status".
    if (!rest.empty()) return {Kind::unknown, std::string(text)};
    if (word == "y" || word == "yes") return {Kind::approve, {}};
    if (word == "n" || word == "no") return {Kind::decline, {}};
    if (word == "status") return {Kind::status, {}};
    if (word == "invite") return {Kind::invite, {}};
    if (word == "disconnect") return {Kind::disconnect, {}};
    if (word == "devices") return {Kind::devices, {}};
    if (word == "speakers") return {Kind::speakers, {}};
    if (word == "microphone" || word == "mic") return {Kind::microphone, {}};
    if (word == "stop") return {Kind::stopIntercom, {}};
    if (word == "quit" || word == "exit") return {Kind::quit, {}};
    if (word == "help" || word == "?") return {Kind::help, {}};
    return {Kind::unknown, std::string(text)};
}

}  // namespace tidewell
