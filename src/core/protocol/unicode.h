#pragma once
// The Unicode rules shared by every area: decoding that never fails, user-perceived characters
// (extended grapheme clusters) and white space.
#include <cstddef>
#include <string>
#include <string_view>

namespace tidewell {

// The scalar of `utf8` at byte `at`, moving `at` past it. A byte that does not start valid
// UTF-8 counts as one U+FFFD, so every text can be walked to its end.
char32_t nextScalar(std::string_view utf8, std::size_t& at);
// Number of user-perceived characters (extended grapheme clusters) in UTF-8 text.
std::size_t characterCount(std::string_view utf8);
// Byte length of the first `limit` user-perceived characters; the whole length when it has
// fewer.
std::size_t characterPrefix(std::string_view utf8, std::size_t limit);
// Text without leading and trailing white space and line breaks (Unicode White_Space).
std::string trimmed(std::string_view utf8);

}  // namespace tidewell
