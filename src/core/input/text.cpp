/*
 * Decodes UTF-8 into scalars up to a limit, and makes the case-folded keys used for sorting names.
 */
#include "core/input/text.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

#include "core/protocol/unicode.h"

namespace tidewell::text {

std::u32string scalars(std::string_view utf8, std::size_t limit) {
    std::u32string out;
    // nextScalar moves `at` forward itself, so the loop has no step of its own.
    for (std::size_t at = 0; at < utf8.size() && out.size() < limit;) out.push_back(nextScalar(utf8, at));
    return out;
}

std::string folded(std::string_view utf8) {
    utf8proc_uint8_t* out = nullptr;
    const auto length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                                     static_cast<utf8proc_ssize_t>(utf8.size()), &out,
                                     static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_COMPOSE));
    // Text that can't be folded serves as its own key, so its application stays in the list.
    if (length < 0) return std::string(utf8);
    // utf8proc allocates the result with malloc; it is freed after the returned string has copied
    // it.
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(out, &std::free);
    return {reinterpret_cast<const char*>(out), static_cast<std::size_t>(length)};
}

}  // namespace tidewell::text
