#include "input/text.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace tidewell::text {
namespace {

// One scalar at `at`; malformed input yields U+FFFD and a length of one byte.
std::pair<utf8proc_int32_t, std::size_t> next(std::string_view utf8, std::size_t at) {
    utf8proc_int32_t scalar = 0;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data() + at);
    const auto length = utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(utf8.size() - at), &scalar);
    if (length <= 0) return {0xFFFD, 1};
    return {scalar, static_cast<std::size_t>(length)};
}

}  // namespace

std::u32string scalars(std::string_view utf8, std::size_t limit) {
    std::u32string out;
    for (std::size_t at = 0; at < utf8.size() && out.size() < limit;) {
        auto [scalar, length] = next(utf8, at);
        out.push_back(static_cast<char32_t>(scalar));
        at += length;
    }
    return out;
}

std::size_t characterPrefix(std::string_view utf8, std::size_t limit) {
    if (limit == 0) return 0;
    std::size_t characters = 0;
    utf8proc_int32_t state = 0;
    utf8proc_int32_t previous = -1;
    for (std::size_t at = 0; at < utf8.size();) {
        auto [scalar, length] = next(utf8, at);
        if (previous < 0 || utf8proc_grapheme_break_stateful(previous, scalar, &state)) {
            if (characters == limit) return at;
            ++characters;
        }
        previous = scalar;
        at += length;
    }
    return utf8.size();
}

std::string folded(std::string_view utf8) {
    utf8proc_uint8_t* out = nullptr;
    const auto length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                                     static_cast<utf8proc_ssize_t>(utf8.size()), &out,
                                     static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_COMPOSE));
    if (length < 0) return std::string(utf8);
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(out, &std::free);
    return {reinterpret_cast<const char*>(out), static_cast<std::size_t>(length)};
}

}  // namespace tidewell::text
