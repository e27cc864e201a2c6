#pragma once
// The Unicode operations only input needs: scalars for typing, case folding for sorting
// application names. Characters and white space are protocol/unicode.h's.
#include <cstddef>
#include <string>
#include <string_view>

namespace tidewell::text {

// The text as Unicode scalars; malformed bytes become U+FFFD, one per byte.
std::u32string scalars(std::string_view utf8, std::size_t limit);
// Case-folded form for case-insensitive ordering.
std::string folded(std::string_view utf8);

}  // namespace tidewell::text
