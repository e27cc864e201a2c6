#pragma once
// The plain value records that messages carry and that the host stores. JSON forms live in
// json_records.h; these types know nothing of JSON.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/protocol/bytes.h"
#include "core/protocol/unicode.h"  // characterCount and trimmed, used with the records
#include "core/protocol/uuid.h"

namespace tidewell {

enum class Quality { economy, balanced, sharp };
enum class PointerAction { move, aim, click, doubleClick, secondary, down, up, scroll };
enum class SystemAction {
    lock, displaySleep, wake, bring, move, copyText, launchList, menu,
    play, previous, next, louder, quieter, mute
};
enum class TalkDirection { waiting, fromMac, toMac };

// Modifier mask bits shared by KeyStroke, Shortcut and the key message.
namespace modifier {
inline constexpr std::int64_t command = 1;
inline constexpr std::int64_t shift = 2;
inline constexpr std::int64_t option = 4;
inline constexpr std::int64_t control = 8;
}  // namespace modifier

// One pairing between this computer and one device.
struct Endpoint {
    Uuid id = Uuid::random();
    std::string name;
    std::string host;
    std::uint16_t port = 0;
    Bytes key = randomBytes(32);
    Bytes pin;
    std::string vpn;
    bool useVPN = false;

    bool valid() const;
    static bool validHost(std::string_view text);

    bool operator==(const Endpoint&) const = default;
};

struct Screen {
    std::uint32_t id = 0;
    std::string name;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const Screen&) const = default;
};

struct TalkChannel {
    std::optional<Uuid> id;
    TalkDirection direction = TalkDirection::waiting;

    bool accepts(const Uuid& channel, TalkDirection talking) const;
    bool operator==(const TalkChannel&) const = default;
};

struct Snapshot {
    std::vector<Screen> screens;
    std::uint32_t selected = 0;
    bool input = false;
    std::string app;
    std::optional<std::int64_t> battery;
    bool mic = false;
    bool files = false;
    bool clipboard = false;
    bool audio = false;
    bool capture = false;
    std::optional<TalkChannel> intercom;
    bool operator==(const Snapshot&) const = default;
};

struct KeyStroke {
    std::uint16_t key = 0;
    std::int64_t modifiers = 0;
    bool operator==(const KeyStroke&) const = default;
};

struct Shortcut {
    Uuid id = Uuid::random();
    std::string title;
    std::uint16_t key = 0;
    std::int64_t modifiers = 0;
    std::string app;
    std::optional<std::vector<KeyStroke>> following;
    bool operator==(const Shortcut&) const = default;
};

struct DesktopApp {
    std::string id;
    std::string name;
    bool operator==(const DesktopApp&) const = default;
};

// Case names of the string enumerations, exactly as on the wire.
std::string_view name(Quality value);
std::string_view name(PointerAction value);
std::string_view name(SystemAction value);
std::string_view name(TalkDirection value);
std::optional<Quality> parseQuality(std::string_view text);
std::optional<PointerAction> parsePointerAction(std::string_view text);
std::optional<SystemAction> parseSystemAction(std::string_view text);
std::optional<TalkDirection> parseTalkDirection(std::string_view text);

}  // namespace tidewell
