#pragma once
// The few Unicode operations input needs: scalars for typing, user-perceived characters for
// the limits on clipboard and protected-entry texts.
#include <cstddef>
#include <string>
#include <string_view>

namespace tidewell::text {

// The text as Unicode scalars; malformed bytes become U+FFFD, one per byte.
std::u32string scalars(std::string_view utf8, std::size_t limit);
// Byte length of the first `limit` characters (extended grapheme clusters).
std::size_t characterPrefix(std::string_view utf8, std::size_t limit);
// Case-folded form for case-insensitive ordering.
std::string folded(std::string_view utf8);

}  // namespace tidewell::text
