/*
 * Resolves typed text to list positions by trying three readings in turn: the word "all", a list
 * number, then a name. The first that fits wins, so a device named "2" is reached by name only
 * when the list has fewer than two entries.
 */
#include "core/console/revoke_choice.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <optional>

#include "core/console/visible_text.h"

namespace tidewell {
namespace {

bool isAll(std::string_view text) {
    return text.size() == 3 && std::equal(text.begin(), text.end(), "all", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// 1 to `count`, written in ASCII digits only.
std::optional<std::size_t> entryNumber(std::string_view text, std::size_t count) {
    // Six digits at most keep the sum far from overflow. Leading zeros are accepted: "007" is 7.
    if (text.empty() || text.size() > 6) return std::nullopt;
    std::size_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    // With three devices, "0" and "4" are not entry numbers and go on to be compared as names.
    if (number < 1 || number > count) return std::nullopt;
    return number;
}

}  // namespace

RevokeChoice revokeChoice(std::string_view argument, const std::vector<std::string>& names) {
    RevokeChoice chosen;
    if (isAll(argument)) {
        chosen.all = true;
        chosen.entries.resize(names.size());
        std::iota(chosen.entries.begin(), chosen.entries.end(), std::size_t{0});
        return chosen;
    }
    if (const auto number = entryNumber(argument, names.size())) {
        chosen.entries.push_back(*number - 1);
        return chosen;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Devices sharing a name are all added while the all flag stays false, which tells this
        // from a typed "all".
        if (names[i] == argument || visibleText(names[i]) == argument) chosen.entries.push_back(i);
    }
    return chosen;
}

}  // namespace tidewell
