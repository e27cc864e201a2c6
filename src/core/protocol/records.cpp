#include "protocol/records.h"

#include <arpa/inet.h>
#include <utf8proc.h>

#include <algorithm>
#include <array>

namespace tidewell {
namespace {

template <class E, std::size_t N>
std::optional<E> parseName(const std::array<std::string_view, N>& names, std::string_view text) {
    const auto found = std::find(names.begin(), names.end(), text);
    if (found == names.end()) return std::nullopt;
    return static_cast<E>(found - names.begin());
}

constexpr std::array<std::string_view, 3> qualityNames{"economy", "balanced", "sharp"};
constexpr std::array<std::string_view, 8> pointerNames{"move",      "aim",  "click", "doubleClick",
                                                       "secondary", "down", "up",    "scroll"};
constexpr std::array<std::string_view, 14> systemNames{
    "lock", "displaySleep", "wake",     "bring", "move",   "copyText", "launchList",
    "menu", "play",         "previous", "next",  "louder", "quieter",  "mute"};
constexpr std::array<std::string_view, 3> directionNames{"waiting", "fromMac", "toMac"};

// One code point of `text` from `at`; a byte that does not start valid UTF-8 counts as U+FFFD.
std::int32_t codePoint(std::string_view text, std::size_t& at) {
    utf8proc_int32_t cp = 0;
    const auto used = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                                       static_cast<utf8proc_ssize_t>(text.size() - at), &cp);
    if (used <= 0) {
        at += 1;
        return 0xFFFD;
    }
    at += static_cast<std::size_t>(used);
    return cp;
}

// Unicode White_Space: the space separators, line and paragraph separators, and the controls
// tab to carriage return and next line.
bool isSpaceOrLineBreak(std::int32_t cp) {
    if ((cp >= 0x09 && cp <= 0x0D) || cp == 0x85) return true;
    const auto category = utf8proc_category(cp);
    return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
           category == UTF8PROC_CATEGORY_ZP;
}

bool validLabel(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    return std::all_of(label.begin(), label.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-';
    });
}

bool isAddressLiteral(std::string_view text) {
    // inet_pton reads up to a NUL, so text with one inside is never taken for an address.
    if (text.find('\0') != std::string_view::npos) return false;
    const std::string terminated(text);
    std::array<unsigned char, 16> address{};
    return inet_pton(AF_INET, terminated.c_str(), address.data()) == 1 ||
           inet_pton(AF_INET6, terminated.c_str(), address.data()) == 1;
}

}  // namespace

std::string_view name(Quality value) {
    return qualityNames.at(static_cast<std::size_t>(value));
}
std::string_view name(PointerAction value) {
    return pointerNames.at(static_cast<std::size_t>(value));
}
std::string_view name(SystemAction value) {
    return systemNames.at(static_cast<std::size_t>(value));
}
std::string_view name(TalkDirection value) {
    return directionNames.at(static_cast<std::size_t>(value));
}
std::optional<Quality> parseQuality(std::string_view t) {
    return parseName<Quality>(qualityNames, t);
}
std::optional<PointerAction> parsePointerAction(std::string_view t) {
    return parseName<PointerAction>(pointerNames, t);
}
std::optional<SystemAction> parseSystemAction(std::string_view t) {
    return parseName<SystemAction>(systemNames, t);
}
std::optional<TalkDirection> parseTalkDirection(std::string_view t) {
    return parseName<TalkDirection>(directionNames, t);
}

std::size_t characterCount(std::string_view utf8) {
    std::size_t count = 0;
    std::size_t at = 0;
    utf8proc_int32_t state = 0;
    std::int32_t previous = -1;
    while (at < utf8.size()) {
        const std::int32_t cp = codePoint(utf8, at);
        if (previous < 0 || utf8proc_grapheme_break_stateful(previous, cp, &state)) ++count;
        previous = cp;
    }
    return count;
}

std::string trimmed(std::string_view utf8) {
    std::size_t begin = 0;
    while (begin < utf8.size()) {
        std::size_t next = begin;
        if (!isSpaceOrLineBreak(codePoint(utf8, next))) break;
        begin = next;
    }
    // Walk forward and remember where the last character that is not white space ends.
    std::size_t end = begin;
    for (std::size_t at = begin; at < utf8.size();) {
        const bool space = isSpaceOrLineBreak(codePoint(utf8, at));
        if (!space) end = at;
    }
    return std::string(utf8.substr(begin, end - begin));
}

bool Endpoint::validHost(std::string_view text) {
    if (text.empty() || text.size() > 253) return false;
    if (isAddressLiteral(text)) return true;
    if (text.back() == '.') text.remove_suffix(1);
    for (std::size_t start = 0;;) {
        const std::size_t dot = text.find('.', start);
        if (!validLabel(text.substr(
                start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
            return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

bool Endpoint::valid() const {
    if (trimmed(name).empty() || characterCount(name) > 128) return false;
    if (port <= 1024) return false;
    if (key.size() != 32 || pin.size() != 32) return false;
    if (!validHost(host)) return false;
    return vpn.empty() ? !useVPN : validHost(vpn);
}

bool TalkChannel::accepts(const Uuid& channel, TalkDirection talking) const {
    if (!id || *id != channel) return false;
    if (talking == TalkDirection::waiting) return false;
    return talking == direction;
}

}  // namespace tidewell
