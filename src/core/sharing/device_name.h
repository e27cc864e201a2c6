#pragma once
// The name a device gives when it asks to pair, made fit to show and to store.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tidewell {

// A user-perceived character may carry any number of combining marks; past this many bytes
// the marks that follow are left off, so a name of a few characters cannot be megabytes long.
inline constexpr std::size_t nameCharacterBytes = 64;
// A cleaned name fits in this many bytes, so it always fits on a typed command line.
inline constexpr std::size_t nameBytes = 200;

// The name without its line-break characters (a user-perceived character whose first code point
// is U+000A to U+000D, U+0085, U+2028 or U+2029; CR LF counts as one), cut to its first `limit`
// characters, each cut to its first code points within nameCharacterBytes, and the whole cut
// between characters to fit in nameBytes. None for text that is not UTF-8.
std::optional<std::string> requestName(std::string_view name, std::size_t limit);

}  // namespace tidewell
