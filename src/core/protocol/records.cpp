#include "core/protocol/records.h"

#include <arpa/inet.h>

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
