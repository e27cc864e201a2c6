#include "core/protocol/unicode.h"

#include <utf8proc.h>

#include <cstdint>

namespace tidewell {
namespace {

// Unicode White_Space: the space separators, line and paragraph separators, and the controls
// tab to carriage return and next line.
bool isSpaceOrLineBreak(char32_t cp) {
    if ((cp >= 0x09 && cp <= 0x0D) || cp == 0x85) return true;
    const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
    return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
           category == UTF8PROC_CATEGORY_ZP;
}

// Calls starts(byte offset) at the first byte of each user-perceived character until it
// returns false.
template <class Starts>
void eachCharacter(std::string_view utf8, Starts starts) {
    utf8proc_int32_t state = 0;
    std::int32_t previous = -1;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t begin = at;
        const auto cp = static_cast<std::int32_t>(nextScalar(utf8, at));
        const bool first = previous < 0 || utf8proc_grapheme_break_stateful(previous, cp, &state);
        previous = cp;
        if (first && !starts(begin)) return;
    }
}

}  // namespace

char32_t nextScalar(std::string_view utf8, std::size_t& at) {
    utf8proc_int32_t cp = 0;
    const auto used = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data() + at),
                                       static_cast<utf8proc_ssize_t>(utf8.size() - at), &cp);
    if (used <= 0) {
        at += 1;
        return 0xFFFD;
    }
    at += static_cast<std::size_t>(used);
    return static_cast<char32_t>(cp);
}

std::size_t characterCount(std::string_view utf8) {
    std::size_t count = 0;
    eachCharacter(utf8, [&](std::size_t) {
        ++count;
        return true;
    });
    return count;
}

std::size_t characterPrefix(std::string_view utf8, std::size_t limit) {
    std::size_t characters = 0;
    std::size_t end = utf8.size();
    eachCharacter(utf8, [&](std::size_t at) {
        if (characters == limit) {
            end = at;
            return false;
        }
        ++characters;
        return true;
    });
    return limit == 0 ? 0 : end;
}

std::string trimmed(std::string_view utf8) {
    std::size_t begin = 0;
    while (begin < utf8.size()) {
        std::size_t next = begin;
        if (!isSpaceOrLineBreak(nextScalar(utf8, next))) break;
        begin = next;
    }
    // Walk forward and remember where the last character that is not white space ends.
    std::size_t end = begin;
    for (std::size_t at = begin; at < utf8.size();) {
        const bool space = isSpaceOrLineBreak(nextScalar(utf8, at));
        if (!space) end = at;
    }
    return std::string(utf8.substr(begin, end - begin));
}

}  // namespace tidewell
