#pragma once
// Which paired devices a typed "revoke ARGUMENT" means.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell {

struct RevokeChoice {
    std::vector<std::size_t> entries;  // positions (0-based) in the list
    bool all = false;                  // "all" was typed: several entries are meant
    bool operator==(const RevokeChoice&) const = default;
};

// `names` are the paired devices in the order "devices" numbers them from 1. "all" (any case)
// is every one; a number from 1 to the count is that entry; anything else is every device of
// that name, as stored or as printed. No entries when nothing matches.
RevokeChoice revokeChoice(std::string_view argument, const std::vector<std::string>& names);

}  // namespace tidewell
