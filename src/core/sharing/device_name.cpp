#include "core/sharing/device_name.h"

#include "core/protocol/unicode.h"

namespace tidewell {

namespace {

bool lineBreak(char32_t codePoint) {
    return (codePoint >= 0x0A && codePoint <= 0x0D) || codePoint == 0x85 || codePoint == 0x2028 ||
           codePoint == 0x2029;
}

bool validUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t begin = at;
        // nextScalar reads a byte that starts no valid sequence as one U+FFFD of one byte;
        // a real U+FFFD takes three.
        if (nextScalar(text, at) == 0xFFFD && at - begin != 3) return false;
    }
    return true;
}

// The leading code points of one character that fit in `limit` bytes.
std::string_view leadingCodePoints(std::string_view character, std::size_t limit) {
    std::size_t end = 0;
    for (std::size_t at = 0; at < character.size();) {
        nextScalar(character, at);
        if (at > limit) break;
        end = at;
    }
    return character.substr(0, end);
}

}  // namespace

std::optional<std::string> requestName(std::string_view name, std::size_t limit) {
    if (!validUtf8(name)) return std::nullopt;
    std::string kept;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < name.size() && characters < limit;) {
        const std::string_view rest = name.substr(at);
        const std::string_view character = rest.substr(0, characterPrefix(rest, 1));
        at += character.size();
        std::size_t first = 0;
        if (lineBreak(nextScalar(character, first))) continue;
        const std::string_view capped = leadingCodePoints(character, nameCharacterBytes);
        if (kept.size() + capped.size() > nameBytes) break;
        kept += capped;
        ++characters;
    }
    return kept;
}

}  // namespace tidewell
