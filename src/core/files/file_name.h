#pragma once
// The name a received file is stored under.
#include <cstddef>
#include <string>
#include <string_view>

namespace tidewell {

// Keeps each user-perceived character that is a letter or a number (judged by its base
// character, the whole cluster kept with its marks) or one of space, ".", "_", "-"; drops the
// rest, path separators included; then keeps the first `characters` characters, and fewer when
// they would not fit in `maxBytes` bytes of UTF-8 (a file name's limit on Linux is in bytes).
std::string cleanedFileName(std::string_view offered, std::size_t characters = 120,
                            std::size_t maxBytes = 246);

}  // namespace tidewell
