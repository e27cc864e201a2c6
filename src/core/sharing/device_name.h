#pragma once
// The name a device gives when it asks to pair, made fit to show and to store.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tidewell {

// The name without its line-break characters (a user-perceived character whose first code point
// is U+000A to U+000D, U+0085, U+2028 or U+2029; CR LF counts as one), cut to its first `limit`
// characters. None for text that is not UTF-8.
std::optional<std::string> requestName(std::string_view name, std::size_t limit);

}  // namespace tidewell
