#pragma once
// The text a wev window shows typed, read from its output: each key press prints its
// character on the line after the key's, releases print none. wev binds a keyboard for each
// seat announcement, and a compositor announces again as input devices come, so one key may
// show on several keyboards; it counts once, by its serial.
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace tidewell::testing {

// Reads lines from `nextLine` (none: nothing more came) until `bytes` of text (UTF-8) are typed.
inline std::string wevTyped(const std::function<std::optional<std::string>()>& nextLine, std::size_t bytes) {
    std::string typed;
    std::set<std::string> serials;
    bool fresh = false;
    while (typed.size() < bytes) {
        auto line = nextLine();
        if (!line) break;
        if (const auto at = line->find("wl_keyboard] key: serial: "); at != std::string::npos) {
            const auto from = at + 26;
            fresh = serials.insert(line->substr(from, line->find(';', from) - from)).second &&
                    line->find("pressed") != std::string::npos;
        } else if (fresh && line->find("utf8: '") != std::string::npos) {
            const auto from = line->find("utf8: '") + 7;
            typed += line->substr(from, line->rfind('\'') - from);
            fresh = false;
        }
    }
    return typed;
}

}  // namespace tidewell::testing
