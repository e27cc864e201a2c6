/*
 * Builds the computer's names from gethostname() and /etc/machine-info. Failures show up as empty
 * strings, which let computerName() fall back from the pretty name to the host name.
 */
#include "linux/common/session/host_names.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

namespace tidewell::common {
namespace {

std::string hostName() {
    char buffer[HOST_NAME_MAX + 1] = {};
    // One zeroed byte is held back, so even a name cut to the buffer's size ends properly.
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return {};
    return buffer;
}

// One shell-quoted value: 'single' taken as is, "double" with backslash escapes, bare words with
// backslash escapes.
std::string unquote(std::string_view value) {
    std::string out;
    char quote = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Tested before the backslash, which is an ordinary character inside single quotes.
        if (quote == '\'') {
            if (c == '\'') quote = 0; else out += c;
        } else if (c == '\\' && i + 1 < value.size()) {
            // The next character is taken literally, so \" gives a quote and \n the letter n. A
            // backslash at the very end is kept.
            out += value[++i];
        } else if (quote == '"') {
            if (c == '"') quote = 0; else out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string prettyHostName(std::string_view machineInfo) {
    constexpr std::string_view key = "PRETTY_HOSTNAME=";
    std::string found;
    std::size_t start = 0;
    while (start <= machineInfo.size()) {
        std::size_t end = machineInfo.find('\n', start);
        if (end == std::string_view::npos) end = machineInfo.size();
        std::string_view line = machineInfo.substr(start, end - start);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        // The last assignment wins, even when its value is empty.
        if (line.substr(0, key.size()) == key) found = unquote(line.substr(key.size()));
        start = end + 1;
    }
    return found;
}

std::string networkHostName() {
    std::string name = hostName();
    // "desk" becomes "desk.local"; "desk.example" stays as it is.
    if (!name.empty() && name.find('.') == std::string::npos) name += ".local";
    return name;
}

std::string computerName() {
    std::ifstream file("/etc/machine-info");
    std::stringstream text;
    text << file.rdbuf();
    std::string pretty = prettyHostName(text.str());
    return pretty.empty() ? hostName() : pretty;
}

}  // namespace tidewell::common
