#include "sharing/device_name.h"

#include <utf8proc.h>

namespace tidewell {

namespace {

bool lineBreak(utf8proc_int32_t codePoint) {
    return (codePoint >= 0x0A && codePoint <= 0x0D) || codePoint == 0x85 || codePoint == 0x2028 ||
           codePoint == 0x2029;
}

}  // namespace

std::optional<std::string> requestName(std::string_view name, std::size_t limit) {
    std::string kept;
    std::size_t characters = 0;
    bool dropping = false;  // the current character began with a line break
    utf8proc_int32_t previous = -1;
    utf8proc_int32_t state = 0;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(name.data());
    std::size_t at = 0;
    while (at < name.size()) {
        utf8proc_int32_t codePoint = 0;
        const utf8proc_ssize_t length =
            utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(name.size() - at), &codePoint);
        if (length <= 0) return std::nullopt;
        const bool starts = previous < 0 || utf8proc_grapheme_break_stateful(previous, codePoint, &state);
        previous = codePoint;
        if (starts) {
            dropping = lineBreak(codePoint);
            if (!dropping) {
                if (characters == limit) break;
                ++characters;
            }
        }
        if (!dropping) kept.append(name.substr(at, static_cast<std::size_t>(length)));
        at += static_cast<std::size_t>(length);
    }
    return kept;
}

}  // namespace tidewell
